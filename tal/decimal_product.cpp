/*
 * Multiplies 128-bit values by splitting them into 64-bit halves and reports a product that
 * reaches 2^128. Powers are repeated products into the caller's variable, which may keep a partial
 * result after a failure. Finished values are cut into limbs for a number slot.
 */
#include "tal/decimal_product.h"

#include <bit>

namespace numbers {

namespace decimal_words {

namespace {

using half = std::uint64_t;

constexpr half limb_mask = 0xFFFF;

half high_half(decimal_wide v) { return static_cast<half>(v >> half_bits); }
half low_half(decimal_wide v) { return static_cast<half>(v); }

// a * b for b below 2^64; false when it reaches 2^128.
bool mul_by_half(decimal_wide a, half b, decimal_wide& product)
{
    const decimal_wide low = decimal_wide{low_half(a)} * b;
    if (high_half(a) == 0) {
        product = low;
        return true;
    }
    const decimal_wide high = decimal_wide{high_half(a)} * b;
    // This part still has to move up 64 bits, so a nonzero high half means a product of at least
    // 2^128.
    if (high_half(high) != 0) return false;
    const decimal_wide shifted = high << half_bits;
    const decimal_wide sum = shifted + low;
    // Unsigned addition wraps modulo 2^128, so a sum below one operand shows the overflow.
    if (sum < shifted) return false;
    product = sum;
    return true;
}

// Limbs of v: 1 for zero.
int wide_limbs(decimal_wide v)
{
    const half high = high_half(v);
    const int bits = high != 0 ? 2 * half_bits - std::countl_zero(high) : half_bits - std::countl_zero(low_half(v));
    // 65536 has 17 bits, so (17 + 15) / 16 gives 2 limbs.
    return bits == 0 ? 1 : (bits + limb_bits - 1) / limb_bits;
}

}  // namespace

bool wide_mul_beyond(decimal_wide a, decimal_wide b, decimal_wide& product)
{
    if (high_half(b) == 0) return mul_by_half(a, low_half(b), product);
    if (high_half(a) == 0) return mul_by_half(b, low_half(a), product);
    // Both are at least 2^64 here, so the product is at least 2^128.
    return false;
}

bool wide_mul_power_beyond(decimal_wide base, unsigned exponent, decimal_wide& product)
{
    if (exponent == 0 || base == 1) return true;
    if (base == 0) {
        product = 0;
        return true;
    }
    for (unsigned e = 0; e < exponent; ++e) {
        if (!wide_mul(product, base, product)) return false;
    }
    return true;
}

void wide_to_tal_beyond(decimal_wide v, tal_ref t)
{
    const int n = wide_limbs(v);
    if (!tal_fits(n, t)) tal_precondition_failed("wide_to_tal", "result exceeds the destination's capacity");
    t.words[0] = static_cast<limb>(2 * n);
    for (int i = 1; i <= n; ++i) {
        t.words[i] = static_cast<limb>(low_half(v) & limb_mask);
        v >>= limb_bits;
    }
}

}  // namespace decimal_words

}  // namespace numbers
