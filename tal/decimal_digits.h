#pragma once
// Decimal digits in text, as the files and parameters write numbers: only
// '0' .. '9' (no sign, no blanks, whatever the locale).

#include <string_view>

namespace numbers {

constexpr bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// Whether the text is one or more decimal digits and nothing else.
constexpr bool all_decimal_digits(std::string_view text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (!is_decimal_digit(c)) return false;
    return true;
}

}  // namespace numbers
