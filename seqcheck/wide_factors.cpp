/*
 * Multiplies a factor list out within a fixed number of limbs and brings such a list into sorted
 * form. multiply_out passes its running product through checked_multiply, which refuses a result
 * that does not fit, so overflow is reported instead of wrapping.
 */
#include "seqcheck/wide_factors.h"

#include <algorithm>

namespace {

constexpr int product_limbs = 2 * tal_capacity;
constexpr std::uint32_t limb_mask = 0xFFFF;

}  // namespace

bool checked_multiply(tal_cref a, tal_cref b, tal& product)
{
    // The limb count below holds only for operands other than zero.
    if (tal_is_zero(a) || tal_is_zero(b)) {
        tal_set_small(0, product);
        return true;
    }
    const int na = tal_limbs(a), nb = tal_limbs(b);
    // The product has na + nb or na + nb - 1 limbs.
    if (na + nb - 1 > tal_capacity)
        return false;
    if (na + nb <= tal_capacity) {
        tal_mul(a, b, product);
        return true;
    }
    // na + nb = 61: form the product in full and look at its top limb.
    std::uint32_t w[product_limbs + 1] = {};
    for (int j = 0; j < nb; ++j) {
        std::uint32_t carry = 0;
        // p cannot overflow: 65535 * 65535 + 65535 + 65535 is exactly 2^32 - 1.
        for (int i = 0; i < na; ++i) {
            std::uint32_t p = static_cast<std::uint32_t>(a.words[1 + i]) * b.words[1 + j] + w[i + j] + carry;
            w[i + j] = p & limb_mask;
            carry = p >> limb_bits;
        }
        w[na + j] = carry;
    }
    // This is w[60], the 61st limb; when it is 0 the product fits after all.
    if (w[na + nb - 1] != 0)
        return false;
    // Written only after both operands are read, since multiply_out passes product as an operand
    // too.
    for (int i = 0; i < tal_capacity; ++i)
        product.words[1 + i] = static_cast<limb>(w[i]);
    product.words[0] = static_cast<limb>(2 * tal_capacity);
    return true;
}

bool multiply_out(const wide_factor_list& factors, tal& product)
{
    // Zeros are sought first, or 2^1000 * 0 would be refused as too big before its 0 was reached.
    for (const wide_factor& f : factors) {
        if (f.exponent > 0 && tal_is_zero(f.factor)) {
            tal_set_small(0, product);
            return true;
        }
    }
    tal_set_small(1, product);
    for (const wide_factor& f : factors) {
        // Every factor other than 1 at least doubles the product, so the
        // loop ends within 960 rounds whatever the exponent.
        if (tal_is_small(f.factor, 1))
            continue;
        for (std::uint32_t e = 0; e < f.exponent; ++e)
            if (!checked_multiply(f.factor, product, product))
                return false;
    }
    return true;
}

void sort_and_merge(wide_factor_list& factors)
{
    std::stable_sort(factors.begin(), factors.end(), [](const wide_factor& x, const wide_factor& y) {
        return tal_compare(x.factor, y.factor) < 0;
    });
    // The first kept entries are the merged list; kept never passes i, so no unread entry is
    // overwritten. 2^1, 2^3, 5^1 becomes 2^4, 5^1.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < factors.size(); ++i) {
        if (kept > 0 && tal_compare(factors[kept - 1].factor, factors[i].factor) == 0) {
            factors[kept - 1].exponent += factors[i].exponent;
        } else {
            factors[kept++] = factors[i];
        }
    }
    factors.resize(kept);
}
