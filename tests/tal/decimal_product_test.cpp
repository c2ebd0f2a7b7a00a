// Products in 128 bits against GMP: exact below 2^128, refused from 2^128
// on, and the way from a 128-bit value to a number slot.

#include "tal/decimal_product.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/tal/gmp_reference.h"

using namespace numbers;

namespace {

using gmp_reference::to_mpz;

mpz_class wide_to_mpz(decimal_wide v)
{
    // mpz_class has no constructor from a 128-bit integer, so the value crosses in two 64-bit
    // halves. This needs an unsigned long of 64 bits; a narrower one would drop the top of each
    // half.
    mpz_class high(static_cast<unsigned long>(static_cast<std::uint64_t>(v >> 64)));
    mpz_class low(static_cast<unsigned long>(static_cast<std::uint64_t>(v)));
    return (high << 64) + low;
}

// z must lie in 0 to 2^128 - 1. get_ui returns only the low bits of what it is given, so 2^128
// would silently become 0.
decimal_wide mpz_to_wide(const mpz_class& z)
{
    const mpz_class high = z >> 64;
    const mpz_class low = z - (high << 64);
    return (decimal_wide{high.get_ui()} << 64) | low.get_ui();
}

const mpz_class two_to_128 = mpz_class(1) << 128;

// Values around the word boundaries, 0 and 1, and random ones of every size.
std::vector<mpz_class> operands()
{
    std::vector<mpz_class> values = {0, 1, 2, 3, 10, 65535, 65536};
    for (int bits : {32, 63, 64, 65, 96, 127, 128}) {
        const mpz_class p = mpz_class(1) << bits;
        values.push_back(p - 1);
        // 2^128 itself has no decimal_wide form, so the 128-bit round adds only 2^128 - 1, the
        // largest operand.
        if (bits < 128) values.push_back(p);
        if (bits < 127) values.push_back(p + 1);
    }
    gmp_randclass random(gmp_randinit_default);
    // The fixed seed gives the same operands on each run, so a failure can be replayed.
    random.seed(1231);
    for (int bits = 1; bits <= 128; bits += 3) values.push_back(random.get_z_bits(bits));
    return values;
}

TEST(WideMul, MatchesGmp)
{
    const std::vector<mpz_class> values = operands();
    for (const mpz_class& a : values) {
        for (const mpz_class& b : values) {
            const mpz_class exact = a * b;
            // 12345 marks the output: when wide_mul refuses a product, it must leave this value
            // untouched.
            decimal_wide product = 12345;
            const bool fits = wide_mul(mpz_to_wide(a), mpz_to_wide(b), product);
            ASSERT_EQ(fits, exact < two_to_128) << a.get_str() << " * " << b.get_str();
            if (fits) {
                ASSERT_EQ(wide_to_mpz(product).get_str(), exact.get_str()) << a.get_str() << " * " << b.get_str();
            } else {
                ASSERT_EQ(wide_to_mpz(product).get_str(), "12345") << a.get_str() << " * " << b.get_str();
            }
        }
    }
}

TEST(WideMulPower, MatchesGmp)
{
    const std::vector<mpz_class> starts = {0, 1, 7, mpz_class(1) << 64, two_to_128 - 1};
    // The exponents straddle the limit for powers of two: from start 1, 2^127 fits and 2^128 does
    // not; from start 2^64, exponent 63 gives 2^127 and 64 gives 2^128.
    const std::vector<unsigned> exponents = {0, 1, 2, 3, 63, 64, 65, 127, 128, 129, 65535};
    for (const mpz_class& base : operands()) {
        for (const mpz_class& start : starts) {
            for (unsigned e : exponents) {
                mpz_class power;
                // Only the reference power is capped, to keep GMP's numbers small; wide_mul_power
                // still gets the full e. Bases 0 and 1 keep their exponent, and 0^0 counts as 1.
                // With start 0 the product is 0 and must fit, however large the power.
                mpz_pow_ui(power.get_mpz_t(), base.get_mpz_t(), base > 1 ? std::min(e, 200u) : e);
                const mpz_class exact = start * power;
                // A base above 1 with exponent 200 is beyond 2^128 already.
                decimal_wide product = mpz_to_wide(start);
                const bool fits = wide_mul_power(mpz_to_wide(base), e, product);
                ASSERT_EQ(fits, exact < two_to_128) << start.get_str() << " * " << base.get_str() << "^" << e;
                if (fits) {
                    ASSERT_EQ(wide_to_mpz(product).get_str(), exact.get_str())
                        << start.get_str() << " * " << base.get_str() << "^" << e;
                }
            }
        }
    }
}

TEST(WideToTal, NormalFormInAnySlotThatHoldsIt)
{
    for (const mpz_class& v : operands()) {
        short_tal t;
        // A stale limb shows up in the comparison if the conversion of 0 sets only the length
        // word.
        t.words[1] = 0xDEAD;
        wide_to_tal(mpz_to_wide(v), t);
        EXPECT_TRUE(gmp_reference::is_normal(t, short_tal_capacity)) << v.get_str();
        EXPECT_EQ(to_mpz(t).get_str(), v.get_str());
        tal_slot<wide_tal_capacity> exact_fit;
        wide_to_tal(mpz_to_wide(v), exact_fit);
        EXPECT_EQ(to_mpz(exact_fit).get_str(), v.get_str());
    }
}

TEST(WideToTalDeathTest, ValueBeyondTheSlot)
{
    // One 16-bit limb holds up to 65535, so 65536 is the first value that must abort. Seven limbs
    // hold 112 bits, which makes 2^112 the first value too large for them.
    tal_slot<1> one_limb;
    wide_to_tal(65535, one_limb);
    EXPECT_EQ(to_mpz(one_limb).get_str(), "65535");
    EXPECT_DEATH(wide_to_tal(65536, one_limb), "wide_to_tal");
    tal_slot<7> seven_limbs;
    EXPECT_DEATH(wide_to_tal(decimal_wide{1} << 112, seven_limbs), "wide_to_tal");
}

}  // namespace
