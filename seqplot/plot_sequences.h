#pragma once
// The work of one seqplot run: read every .log file, report what was
// skipped, draw the chart and write it.

#include <string>
#include <vector>

#include "seqplot/command_line.h"
#include "seqplot/log_file.h"

// The warning for a file's skipped lines, or "" when none was skipped.
std::string skipped_lines_warning(const std::string& path, const log_reading& reading);

// Reads the inputs first, so that a missing or unreadable one (which ends
// the program with its DOS error number) leaves the output untouched; a
// file without a single term is left out with a warning. Writes the chart
// unless no file has a term. Returns the exit code: 0, or
// exit_nothing_to_draw.
int plot_sequences(const plot_request& request);
