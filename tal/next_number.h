#pragma once
// Reading runs of decimal digits out of a line of text.

#include <cstddef>
#include <string_view>

namespace numbers {

// Finds the next run of digits in text at or after pos. Returns false (pos
// moved past the end) when there is none; otherwise sets digits to the run
// (leading zeros included) and moves pos behind it. Every character other
// than '0' .. '9' separates numbers.
bool next_number(std::string_view text, std::size_t& pos, std::string_view& digits);

}  // namespace numbers
