#pragma once
// Products of small numbers in 128 bits, for the factors of a line that were
// read as wide values (tal/decimal_run.h), and the way from such a value to
// a number slot. Every routine reports a result that needs more than 128
// bits instead of wrapping around. The usual case, numbers and products
// below 2^64, is inline.

#include <cstdint>

#include "tal/tal.h"

namespace numbers {

__extension__ typedef unsigned __int128 decimal_wide;

// Limbs of a 128-bit value.
constexpr int wide_tal_capacity = 8;

namespace decimal_words {

constexpr int half_bits = 64;

inline bool below_two_to_64(decimal_wide v) { return (v >> half_bits) == 0; }

// The cases beyond 64 bits.
bool wide_mul_beyond(decimal_wide a, decimal_wide b, decimal_wide& product);
bool wide_mul_power_beyond(decimal_wide base, unsigned exponent, decimal_wide& product);
void wide_to_tal_beyond(decimal_wide v, tal_ref t);

}  // namespace decimal_words

// product := a * b; false (product unchanged) when a * b >= 2^128.
inline bool wide_mul(decimal_wide a, decimal_wide b, decimal_wide& product)
{
    using namespace decimal_words;
    if (below_two_to_64(a) && below_two_to_64(b)) {
        product = a * b;
        return true;
    }
    return wide_mul_beyond(a, b, product);
}

// product := product * base^exponent; false (product unspecified) when a
// partial product reaches 2^128. A base of 0 or 1 takes no more than one
// step, whatever the exponent; any other one overflows within 128 steps.
inline bool wide_mul_power(decimal_wide base, unsigned exponent, decimal_wide& product)
{
    using namespace decimal_words;
    if (below_two_to_64(base) && below_two_to_64(product)) {
        if (exponent == 1) {
            product *= base;
            return true;
        }
        // A small power of a small prime, as most lines have, in one word.
        auto power = static_cast<std::uint64_t>(product);
        unsigned e = 0;
        while (e < exponent && !__builtin_mul_overflow(power, static_cast<std::uint64_t>(base), &power)) ++e;
        if (e == exponent) {
            product = power;
            return true;
        }
    }
    return wide_mul_power_beyond(base, exponent, product);
}

// t := v. A value with more limbs than t holds is a broken precondition.
inline void wide_to_tal(decimal_wide v, tal_ref t)
{
    if (v <= 0xFFFF) {
        t.words[0] = 2;
        t.words[1] = static_cast<limb>(v);
        return;
    }
    decimal_words::wide_to_tal_beyond(v, t);
}

}  // namespace numbers
