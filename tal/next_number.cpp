/*
 * Scans past separators, then over digits, carrying pos between calls so that a loop walks the
 * line's numbers in order.
 */
#include "tal/next_number.h"

#include "tal/decimal_digits.h"

namespace numbers {

bool next_number(std::string_view text, std::size_t& pos, std::string_view& digits)
{
    std::size_t i = pos;
    while (i < text.size() && !is_decimal_digit(text[i])) ++i;
    if (i >= text.size()) {
        pos = text.size();
        digits = {};
        return false;
    }
    std::size_t j = i + 1;
    while (j < text.size() && is_decimal_digit(text[j])) ++j;
    // A view into text's own characters, valid only while they live.
    digits = text.substr(i, j - i);
    pos = j;
    return true;
}

}  // namespace numbers
