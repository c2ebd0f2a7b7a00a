/*
 * Two constant tables of text lines, and two functions that send them to the shared screen writer.
 * The functions keep no state and do not call each other, so a caller that wants the full help
 * calls show_help first and show_option_help after it. Neither flushes the screen; that is left to
 * the caller.
 */
#include "seqgrow/help_text.h"

#include <string_view>

#include "platform/command_options.h"
#include "platform/text_file.h"

using namespace platform;

namespace seqgrow {

namespace {

// An empty entry comes out as a blank line. The comment on show_help in the header gives the
// number of entries, so it changes with them.
constexpr std::string_view help_lines[] = {
    "",
    "",
    "SEQGROW: a utility for regenerating Aliquot Sequences.",
    "Expands files in .ALQ format (containing \"difficult factors\") into",
    "a text file. The text file corresponding to a given .ALQ file has the",
    "same name but extension .ELF. This version also produces a .LOG file",
    "containing a line for each term of the sequence with the index and",
    "the (base 10) logarithm. A summary is placed in file SEQSTAT.DAT.",
    "",
    "Examples:",
    "",
    "   SEQGROW             All sequences in current directory and subdirectory SEQS",
    "",
    "   SEQGROW ?           This text",
    "",
    "   SEQGROW 564         A single sequence",
    "",
    "   SEQGROW 1000 2000   All sequences in an interval as far as possible from",
    "                       their .ALQ files",
    "",
    "   SEQGROW 1000 2000 7 59",
    "                       All sequences in an interval up to (in this example):",
    "                       7 * 10^59",
};

// Typed by hand and not derived from known_options in main.cpp: a new option needs a row there and
// its text here. The two --format lines share one description that runs on from the first to the
// second, so nothing can go between them. The empty entry at the end sets the exit codes apart.
constexpr std::string_view option_lines[] = {
    "",
    "Options (before the parameters):",
    "",
    "   -a, --append        Add the summary lines to SEQSTAT.DAT instead of",
    "                       emptying it first",
    "   -q, --quiet         No banners (prime table, maximum value): only the",
    "                       summary lines and messages",
    "   --format=tsv        One record per sequence on standard output in place",
    "   --format=json       of the summary lines: a header line and tab-separated",
    "                       fields, or JSON Lines; implies -q, and messages go",
    "                       to standard error. Fields: start, last_index, digits,",
    "                       largest_index, largest_digits, last_term, ending",
    "                       (one, cycle, limit, index_limit, not_factorable),",
    "                       cycle_length, stop_index",
    "   --stop-at-cycle     End a sequence at the first term equal to one of the",
    "                       64 terms before it (6, 220, 14316 ...), not only at",
    "                       1184, 2620 and 8128",
    "   -j N, --jobs N      Expand N sequences at once, each batch of them in a",
    "                       process of its own; the screen, SEQSTAT.DAT and",
    "                       every file come out as with one (default 1)",
    "   -h, --help          This text",
    "   --version           The program's name and version",
    "   --                  Ends the options",
    "",
    "SEQSTAT.DAT is left alone unless sequences are expanded.",
    "",
};

}  // namespace

void show_help() { text_writer::screen().write_lines(help_lines); }

void show_option_help()
{
    text_writer& screen = text_writer::screen();
    screen.write_lines(option_lines);
    // Fetched by a call, so the codes are not typed a second time in this text.
    screen.write_lines(exit_code_lines());
}

}  // namespace seqgrow
