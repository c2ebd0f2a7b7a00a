#pragma once
// The work of one seqplot run: read every .log file (and the .elf beside
// it for the ending), report what was skipped, draw the chart and write it.

#include <string>
#include <vector>

#include "seqplot/command_line.h"
#include "seqplot/log_file.h"

namespace seqplot {

// The warning for a file's skipped lines, or "" when none was skipped.
std::string skipped_lines_warning(const std::string& path, const log_reading& reading);

// Whether a reading is no sequence at all: lines, but not one of them a term.
bool is_not_a_sequence(const log_reading& reading);

// Reads the inputs first, so that a missing or unreadable one leaves the
// output untouched: a named file that is missing or no regular file, or
// that holds lines but not one term, ends the run with
// exit_not_a_sequence; a failed read ends it with its DOS error number. An
// empty file (start value 0 or 1) is left out with a warning. Writes the
// chart unless no term lies in the chosen indexes. Returns the exit code:
// 0, exit_not_a_sequence or exit_nothing_to_draw.
int plot_sequences(const plot_request& request);

}  // namespace seqplot
