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
// With every problem listed, each comes on a line of its own as it is
// found, ahead of the file's summary line:
//
//   "NAME: line L: error: TEXT" or "NAME: line L: warning: TEXT"

#include <string>
#include <string_view>

#include "seqcheck/sequence_report.h"

namespace seqcheck {

std::string summary_line(std::string_view name, const sequence_report& report);
// "line L: error: TEXT" or "line L: warning: TEXT".
std::string problem_text(const check_problem& problem);
// "NAME: line L: error: TEXT".
std::string problem_line(std::string_view name, const check_problem& problem);
// The one-word name of an ending in the record formats: "empty", "one",
// "cycle", "limit", "unfinished" or "open".
std::string_view ending_name(sequence_ending ending);

}  // namespace seqcheck
