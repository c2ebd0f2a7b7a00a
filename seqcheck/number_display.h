#pragma once
// Numbers in messages: whole up to 40 digits, longer ones by their first and
// last digits and their length, so that a message stays one readable line
// while the digits that tell two terms apart (usually the last) remain.

#include <cstddef>
#include <string>
#include <string_view>

#include "tal/tal.h"

namespace seqcheck {

constexpr std::size_t whole_number_digits = 40;
constexpr std::size_t shown_end_digits = 12;

// "12345678901234567890", or "123456789012...345678901234 (150 digits)".
std::string shown_digits(std::string_view digits);
std::string shown_number(numbers::tal_cref t);

std::size_t decimal_digits(numbers::tal_cref t);

}  // namespace seqcheck
