#pragma once
// The screen lines of a checked file.
//
// One summary line per file:
//
//   NAME: T terms, last index I, D digits, ENDING: STATUS
//
// ENDING is "ends in 1", "cycle V", "limit", "unfinished", "open" or, for a
// file without terms, "empty" (then the index and digits are left out). A
// partly factored last line is "open (last term partly factored, KIND
// cofactor of C digits)", KIND "composite", "probable prime" or "prime".
// STATUS is "ok", "ok (1 warning in line L: TEXT)", "ok (W warnings, the
// first in line L: TEXT)" or "error in line L: TEXT", followed by
// " (E errors)" when there are more.
// With every problem listed, each follows on a line of its own:
//
//   "  line L: error: TEXT" or "  line L: warning: TEXT"

#include <string>
#include <string_view>
#include <vector>

#include "seqcheck/sequence_report.h"

std::string summary_line(std::string_view name, const sequence_report& report);
std::vector<std::string> problem_lines(const sequence_report& report);
