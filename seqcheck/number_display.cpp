/*
 * Turns numbers into decimal text for messages and counts their digits, both by way of the full
 * decimal expansion.
 */
#include "seqcheck/number_display.h"

#include "tal/conversions.h"

using namespace numbers;

namespace seqcheck {

std::string shown_digits(std::string_view digits)
{
    // A number shortened below has at least 41 digits, so the two ends of 12 never overlap.
    if (digits.size() <= whole_number_digits) return std::string(digits);
    std::string text(digits.substr(0, shown_end_digits));
    text += "...";
    text += digits.substr(digits.size() - shown_end_digits);
    text += " (" + std::to_string(digits.size()) + " digits)";
    return text;
}

std::string shown_number(tal_cref t)
{
    std::string digits;
    tal_append_decimal(t, digits);
    return shown_digits(digits);
}

std::size_t decimal_digits(tal_cref t)
{
    std::string digits;
    tal_append_decimal(t, digits);
    return digits.size();
}

}  // namespace seqcheck
