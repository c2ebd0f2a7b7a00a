#pragma once
// The help text of "seqpack -h" and "seqpack --help".

#include <string_view>

namespace seqpack {

// The line shown with a problem on the command line.
constexpr std::string_view usage_line = "Usage: seqpack [-q] [-j N] [NAME | LOW HIGH]";

// Writes the help text to the screen: the 23 lines in the layout of
// SEQGROW's help, then the options and the table of exit codes.
void show_help();

}  // namespace seqpack
