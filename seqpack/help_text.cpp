#include "seqpack/help_text.h"

#include <string_view>

#include "platform/text_file.h"

namespace {

// In the layout of SEQGROW's help: the program name in columns 4 to 10 of
// the example lines, the descriptions from column 24.
constexpr std::string_view help_lines[] = {
    "",
    "",
    "SEQPACK: a utility for compacting Aliquot Sequences.",
    "Reads text files in .ELF format (a line for each term of the sequence",
    "with the index, the term and its factorization), checks that the factors",
    "of each line multiply to the term and stores the \"difficult factors\" in",
    "a file with the same name but extension .ALQ, from which SEQGROW",
    "regenerates the sequence. The difficult factors are the prime factors",
    "above 256 except the largest of a term when it occurs only once.",
    "",
    "Examples:",
    "",
    "   SEQPACK             All .ELF files in the current directory whose names",
    "                       (start values) lie in 0 .. 100000000",
    "",
    "   SEQPACK -h          This text (also --help)",
    "",
    "   SEQPACK --version   The program's name and version",
    "",
    "   SEQPACK 564         A single sequence",
    "",
    "   SEQPACK 1000 2000   All .ELF files in the current directory whose names",
    "                       (start values) lie in an interval",
};

}  // namespace

void show_help()
{
    text_writer::screen().write_lines(help_lines);
}
