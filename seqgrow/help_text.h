#pragma once
// The help text of "seqgrow ?", "seqgrow -h" and "seqgrow --help".

#include <string_view>

namespace seqgrow {

// The line shown with a problem on the command line.
constexpr std::string_view usage_line =
    "Usage: seqgrow [-q] [-a] [-j N] [--format=tsv|json] [--stop-at-cycle] [NAME | LOW HIGH [MANTISSA EXPONENT] | ?]";

// Writes the 23 lines of the help text to the screen ("seqgrow ?").
void show_help();

// Writes what -h and --help show behind the help text: the options and the
// table of exit codes.
void show_option_help();

}  // namespace seqgrow
