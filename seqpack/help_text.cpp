/*
 * Holds the help text as two constant tables and writes it to the shared screen writer in one
 * pass, top to bottom. The exit codes are not spelled out here but come from exit_code_lines() at
 * the time of the call. Nothing ties the wording to the code it describes: a change to
 * known_options in main.cpp, or to the default bounds 0 and 100000000 in pack_sequences.cpp, has
 * to be repeated here by hand.
 */
#include "seqpack/help_text.h"

#include <string_view>

#include "platform/command_options.h"
#include "platform/text_file.h"

using namespace platform;

namespace seqpack {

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

// The empty first line sets the options off from help_lines, which ends in text, and the empty
// last one does the same for the exit codes. "default 1" is the worker count main uses when -j is
// absent.
constexpr std::string_view option_lines[] = {
    "",
    "Options (before the parameters):",
    "",
    "   -q, --quiet         No banners and no running display: only the lines",
    "                       of what was left out and the messages",
    "   -j N, --jobs N      Convert N files at once, each batch of them in a",
    "                       process of its own; the screen and every file come",
    "                       out as with one (default 1)",
    "   -h, --help          This text",
    "   --version           The program's name and version",
    "   --                  Ends the options",
    "",
    "A NAME is a start value (564, also 564.elf) or alq_ and one (alq_564, the",
    "name of a download from the database); any other name is skipped.",
    "",
};

}  // namespace

void show_help()
{
    // No flush here: main flushes the same writer once this returns.
    text_writer& screen = text_writer::screen();
    screen.write_lines(help_lines);
    screen.write_lines(option_lines);
    screen.write_lines(exit_code_lines());
}

}  // namespace seqpack
