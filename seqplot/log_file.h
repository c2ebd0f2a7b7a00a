#pragma once
// The .log files that seqgrow writes: one line per term, the index
// right-aligned in 4, a tab, and the base-10 logarithm of the term with 4
// decimals right-aligned in 8 ("   0\t  2.4409"), with CR LF or LF line ends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace seqplot {

struct log_point {
    std::uint32_t index;
    double log10_term;
};

// One sequence as drawn: its name and its points in file order.
struct log_series {
    std::string name;
    std::vector<log_point> points;
};

// What reading one file gave: the points, and the lines that were neither
// a point nor blank (skipped).
struct log_reading {
    log_series series;
    std::size_t malformed_lines = 0;
    std::size_t first_malformed_line = 0;  // 1-based; 0 when there is none
};

// Reads one line: an index (a whole number below 2^32) and a logarithm
// (digits, optionally a point and more digits; at most 10^12), separated
// by blanks or tabs; blanks and tabs before and after are allowed. Returns
// false for anything else, `point` then unspecified.
bool parse_log_line(std::string_view line, log_point& point);

// Whether a line holds nothing but blanks and tabs (skipped silently).
bool is_blank_line(std::string_view line);

// The name a sequence is shown under: the file name without its directory
// and without a final ".log" (in any letter case).
std::string series_name(std::string_view path);

// Reads a whole .log file; a file that cannot be opened or read ends the
// program with its DOS error number.
log_reading read_log_file(const std::string& path);

}  // namespace seqplot
