#pragma once
// The value at which every expansion stops: a sequence ends at its first
// computed term at or above upper_limit.

#include <string_view>

#include "tal/tal.h"

namespace seqgrow {

// Held in a full tal: the largest limit, 2^short_tal_bits, needs one limb
// more than a short slot has.
extern numbers::tal upper_limit;

// The default: the double nearest 10^144 (5770611636116085 * 2^426),
// converted exactly.
constexpr double default_upper_limit = 1e144;
void set_default_upper_limit();

// The limit mode: upper_limit := min(mantissa * 10^exponent,
// 2^short_tal_bits), where
// both texts are non-empty runs of decimal digits of any length. Returns
// false, upper_limit unchanged, when either text is empty or holds another
// character.
bool set_upper_limit(std::string_view mantissa, std::string_view exponent);

// 2^short_tal_bits: every term and factor slot holds values below it, so no limit above
// it can be reached by a term that could be factored.
void largest_upper_limit(numbers::tal& limit);

}  // namespace seqgrow
