/*
 * Builds sigma(n) one prime power at a time in fixed-size numbers, then subtracts n, giving up at
 * the first step that would overflow.
 */
#include "seqcheck/aliquot_successor.h"

namespace {

constexpr limb largest_limb = 0xFFFF;

// Whether t + 1 needs more than 60 limbs: t is 2^960 - 1.
bool increment_overflows(tal_cref t)
{
    if (tal_limbs(t) < tal_capacity)
        return false;
    for (int i = 1; i <= tal_capacity; ++i)
        if (t.words[i] != largest_limb)
            return false;
    return true;
}

}  // namespace

bool aliquot_successor(const wide_factor_list& factors, tal_cref n, tal& next)
{
    tal sigma, divisor_sum;
    tal_set_small(1, sigma);
    for (const wide_factor& f : factors) {
        // 1 + p + ... + p^e by Horner's rule: s := s p + 1, e times.
        tal_set_small(1, divisor_sum);
        // For 2^2 the sum goes 1, 3, 7; exponent 0 leaves it at 1.
        for (std::uint32_t e = 0; e < f.exponent; ++e) {
            // The product can fit while adding 1 would not, hence the second test.
            if (!checked_multiply(divisor_sum, f.factor, divisor_sum) || increment_overflows(divisor_sum))
                return false;
            tal_add(divisor_sum, tal_one, divisor_sum);
        }
        if (!checked_multiply(sigma, divisor_sum, sigma))
            return false;
    }
    tal_sub(sigma, n, next);
    return true;
}
