#pragma once
// One record per checked file, for scripts (--format=tsv or --format=json):
// the summary line's values as named fields.
//
//   file           the file's name as given or found
//   verdict        ok (no error; warnings allowed) or error
//   lines          every line of the file, blank ones included
//   terms          the lines with an index
//   last_index     the last line's index; empty (TSV) or null (JSON) for a
//                  file without terms or an index of more than 19 digits
//   digits         the decimal digits of the last line's value
//   ending         one, cycle, limit, unfinished, open or empty
//   cycle_value    for a cycle the value it reaches (a string in JSON);
//                  empty or null otherwise
//   errors         the number of errors
//   warnings       the number of warnings
//   error_line     the line of the first error (counted from 1), empty or null
//   error          its text, empty or null
//   warning_line   the line of the first warning, empty or null
//   warning        its text, empty or null
//
// TSV has a header line with the field names, then a line per file; a '\',
// tab, LF or CR inside a text field is written \\, \t, \n or \r. JSON Lines
// are one object per file, with the fields in this order.

#include <optional>
#include <string>
#include <string_view>

#include "seqcheck/sequence_report.h"

namespace seqcheck {

enum class verdict_format { tsv, json };

// The format named by the value of --format: "tsv" or "json".
std::optional<verdict_format> read_verdict_format(std::string_view value);

// The TSV header line, the field names; JSON Lines have none.
std::string_view verdict_tsv_header();

// The file's record as one line, without line end.
std::string verdict_line(verdict_format format, std::string_view file, const sequence_report& report);

}  // namespace seqcheck
