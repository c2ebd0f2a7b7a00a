// The word-level helpers under the kernel: moving limbs to and from 64-bit
// words without touching anything beyond a number, and the reciprocals and
// divisions by one- and two-word divisors, against GMP. The kernel's own
// differential tests reach these only through whole operations; here the
// rare correction steps are aimed at directly.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tal/word_arithmetic.h"
#include "tests/tal/gmp_reference.h"

using namespace numbers;

namespace {

using namespace tal_words;

mpz_class of_word(word w)
{
    mpz_class z;
    mpz_import(z.get_mpz_t(), 1, -1, sizeof w, 0, 0, &w);
    return z;
}

mpz_class of_words(word high, word low) { return (of_word(high) << word_bits) + of_word(low); }

// Equality of two values; a mismatch names both in hexadecimal.
::testing::AssertionResult same(const mpz_class& got, const mpz_class& expected)
{
    if (got == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.get_str(16) << ", expected " << expected.get_str(16);
}

TEST(WordArithmetic, LoadAndStoreKeepToTheLimbs)
{
    constexpr limb guard = 0xA5A5;
    gmp_reference::operand_source src(301);
    for (int n = 1; n <= tal_capacity; ++n) {
        // Exactly the words of the number: a read or write beyond them is
        // caught by the sanitizers, and by the guard words in any build.
        std::vector<limb> number(static_cast<std::size_t>(n) + 1);
        number[0] = static_cast<limb>(2 * n);
        for (int i = 1; i <= n; ++i) number[static_cast<std::size_t>(i)] = src.nonzero_limb();
        word w[max_words];
        const int nw = load(number.data() + 1, n, w);
        ASSERT_EQ(nw, words_for(n));
        mpz_class expected, got;
        mpz_import(expected.get_mpz_t(), static_cast<std::size_t>(n), -1, sizeof(limb), 0, 0, number.data() + 1);
        mpz_import(got.get_mpz_t(), static_cast<std::size_t>(nw), -1, sizeof(word), 0, 0, w);
        EXPECT_TRUE(same(got, expected)) << "load of " << n << " limbs";

        std::vector<limb> slot(static_cast<std::size_t>(n) + 1 + 4, guard);
        store(w, n, slot.data());
        EXPECT_TRUE(std::equal(number.begin(), number.end(), slot.begin())) << "store of " << n << " limbs";
        for (std::size_t i = number.size(); i < slot.size(); ++i) {
            EXPECT_EQ(slot[i], guard) << "store of " << n << " limbs wrote word " << i;
        }
    }
}

// Two-word divisors where the corrections of the reciprocal and of the
// quotient are likeliest: d0 near 0 or 2^64 - 1, d1 near 2^63 or 2^64 - 1.
std::vector<std::pair<word, word>> two_word_divisors()
{
    std::vector<std::pair<word, word>> d;
    std::mt19937_64 engine(302);
    constexpr word top = word{1} << (word_bits - 1);
    for (word a = 0; a < 64; ++a) {
        for (word b = 0; b < 64; ++b) {
            d.emplace_back(top + a, b);
            d.emplace_back(top + a, ~b);
            d.emplace_back(~a, b);
            d.emplace_back(~a, ~b);
        }
    }
    for (int i = 0; i < 4000; ++i) d.emplace_back(engine() | top, engine());
    return d;
}

TEST(WordArithmetic, ReciprocalsAndDivisionsMatchGmp)
{
    const mpz_class two_64 = of_word(1) << word_bits;
    const mpz_class two_128 = two_64 * two_64;
    std::mt19937_64 engine(303);
    for (const auto& [d1, d0] : two_word_divisors()) {
        const reciprocal one(d1);
        ASSERT_TRUE(same(of_word(one.v), (two_128 - 1) / of_word(d1) - two_64)) << "reciprocal of " << d1;
        const reciprocal_2 two(d1, d0);
        const mpz_class d = of_words(d1, d0);
        ASSERT_TRUE(same(of_word(two.v), (two_128 * two_64 - 1) / d - two_64)) << "reciprocal of " << d.get_str(16);

        // Dividends with (n2, n1) just below d, random ones, and all-ones
        // low words.
        const word n2s[] = {d1 - 1, d1, engine() % d1};
        for (const word n2 : n2s) {
            const word n1 = n2 == d1 ? (d0 == 0 ? 0 : d0 - 1) : engine();
            if (n2 == d1 && d0 == 0) continue;
            for (const word n0 : {word{0}, ~word{0}, engine()}) {
                const mpz_class n = (of_words(n2, n1) << word_bits) + of_word(n0);
                word r1, r0;
                const word q = divide_3by2(n2, n1, n0, two, r1, r0);
                ASSERT_TRUE(same(of_word(q), n / d) << n.get_str(16)) << " / " << d.get_str(16);
                ASSERT_TRUE(same(of_words(r1, r0), n % d) << n.get_str(16)) << " / " << d.get_str(16);

                word r;
                const word q1 = divide_2by1(n2 % d1, n1, one, r);
                const mpz_class m = of_words(n2 % d1, n1);
                ASSERT_TRUE(same(of_word(q1), m / of_word(d1)) << m.get_str(16)) << " / " << d1;
                ASSERT_TRUE(same(of_word(r), m % of_word(d1)) << m.get_str(16)) << " / " << d1;
            }
        }
    }
}

}  // namespace
