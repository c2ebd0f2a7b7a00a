#pragma once
// The .log line of one term, "  12\t 35.1234": the index right-aligned in 4
// and, after a tab, the base-10 logarithm with 4 decimals right-aligned in 8.
// A field that needs more room widens.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/text_file.h"
#include "tal/tal.h"

namespace seqgrow {

// log10(2) to ten decimals, the factor that turns tal_log2 into the base-10
// logarithm of the files.
constexpr long double log10_of_2 = 0.3010299957L;

// The base-10 logarithm of t (t >= 1), formed in extended precision.
long double decimal_logarithm(numbers::tal_cref t);

// Appends value right-aligned in width.
void append_right_aligned(std::string& s, std::uint32_t value, int width);
// Appends x in fixed point with `decimals` decimals, right-aligned in width.
void append_fixed(std::string& s, long double x, int width, int decimals);

// Appends the line's text, without line end.
void format_log_line(std::string& s, std::uint32_t index, numbers::tal_cref t);
// Writes the line to the .log file.
void log_line(platform::text_writer& log, std::uint32_t index, numbers::tal_cref t);

}  // namespace seqgrow
