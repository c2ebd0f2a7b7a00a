// Products, merging and sigma(n) - n on numbers of up to 60 limbs, against
// GMP, with the edges of the 60-limb capacity.

#include "seqcheck/aliquot_successor.h"
#include "seqcheck/wide_factors.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/tal/gmp_reference.h"

namespace {

using gmp_reference::make_tal;
using gmp_reference::operand_source;
using gmp_reference::to_mpz;

// Converts through GMP, so a result is compared in decimal without using the arithmetic under
// test.
std::string decimal(tal_cref t) { return to_mpz(t).get_str(); }

// The first value that does not fit; every overflow expected in this file is measured against it.
const mpz_class capacity_bound = gmp_reference::limb_power(tal_capacity);  // 2^960

// Keeps the entries as given, with their order and repetitions, so a test can also build lists
// that are unsorted or hold a factor twice.
wide_factor_list list_of(const std::vector<std::pair<mpz_class, unsigned>>& entries)
{
    wide_factor_list list;
    for (const auto& [p, e] : entries)
        list.push_back({make_tal(p), e});
    return list;
}

// Whether a product fits is decided by its value and not by the operands' lengths, so the test
// compares the answer with a * b < 2^960 for each pair.
TEST(CheckedMultiply, AgreesWithGmpAndRefusesWhatExceedsSixtyLimbs)
{
    operand_source source(20240716u);
    for (int na = 1; na <= tal_capacity; ++na) {
        // Up to na + nb = 60 a product must fit, and two numbers of exactly na and nb limbs with
        // na + nb = 62 give at least 2^960. Only 61 can go either way, so longer operands would
        // add nothing.
        for (int nb = 1; nb <= tal_capacity && nb + na <= tal_capacity + 2; ++nb) {
            // Dense and sparse operands reach both sides of 2^960 when
            // na + nb = 61.
            for (int k = 0; k < 2; ++k) {
                mpz_class a = k == 0 ? source.random_mpz(na) : source.sparse_mpz(na);
                mpz_class b = k == 0 ? source.random_mpz(nb) : source.sparse_mpz(nb);
                tal product;
                bool fits = checked_multiply(make_tal(a), make_tal(b), product);
                ASSERT_EQ(fits, a * b < capacity_bound) << a.get_str() << " * " << b.get_str();
                // The product is read only after a success; the test expects nothing of its
                // content after a refusal.
                if (fits) {
                    ASSERT_EQ(decimal(product), mpz_class(a * b).get_str()) << a.get_str() << " * " << b.get_str();
                }
            }
        }
    }
}

// The edge is approached from both sides, with equal operands and with a short one.
TEST(CheckedMultiply, ExactlyAtTheCapacity)
{
    // (2^480 - 1)^2 = 2^960 - 2^481 + 1 fits; 2^480 * 2^480 does not.
    mpz_class a = gmp_reference::all_ones(30);
    tal product;
    ASSERT_TRUE(checked_multiply(make_tal(a), make_tal(a), product));
    EXPECT_EQ(decimal(product), mpz_class(a * a).get_str());
    mpz_class b = gmp_reference::limb_power(30);
    // Each operand has 31 limbs, and their product 2^960 is the smallest that must be refused.
    EXPECT_FALSE(checked_multiply(make_tal(b), make_tal(b), product));
    // 3 * (2^960 - 1) / 3 fits exactly.
    mpz_class third = gmp_reference::all_ones(tal_capacity) / 3;
    // 2^960 - 1 is divisible by 3 because 960 is even, so the division above was exact and the
    // product fills all 60 limbs with ones. One more in the operand gives 2^960 + 2.
    ASSERT_TRUE(checked_multiply(make_tal(third), make_tal(mpz_class(3)), product));
    EXPECT_EQ(decimal(product), mpz_class(gmp_reference::all_ones(tal_capacity)).get_str());
    EXPECT_FALSE(checked_multiply(make_tal(third + 1), make_tal(mpz_class(3)), product));
}

TEST(MultiplyOut, ExponentsOnesZerosAndOverflow)
{
    tal product;
    ASSERT_TRUE(multiply_out(list_of({{2, 2}, {3, 1}, {23, 1}}), product));
    EXPECT_EQ(decimal(product), "276");
    // An empty list is the empty product 1, not a failure.
    ASSERT_TRUE(multiply_out({}, product));
    EXPECT_EQ(decimal(product), "1");
    // A factor 1 with a huge exponent costs nothing; a 0 makes it all 0.
    ASSERT_TRUE(multiply_out(list_of({{1, 65535}, {7, 2}}), product));
    EXPECT_EQ(decimal(product), "49");
    ASSERT_TRUE(multiply_out(list_of({{5, 3}, {0, 1}}), product));
    EXPECT_EQ(decimal(product), "0");
    // 0 with the exponent 0 counts as 1, so the product is 5. In the case before, the exponent 1
    // lets the 0 through.
    ASSERT_TRUE(multiply_out(list_of({{0, 0}, {5, 1}}), product));
    EXPECT_EQ(decimal(product), "5");
    ASSERT_TRUE(multiply_out(list_of({{2, 959}}), product));
    EXPECT_EQ(decimal(product), mpz_class(mpz_class(1) << 959).get_str());
    EXPECT_FALSE(multiply_out(list_of({{2, 960}}), product));
    // An exponent far beyond the capacity has to end in a plain refusal as well.
    EXPECT_FALSE(multiply_out(list_of({{2, 65535}}), product));
}

TEST(SortAndMerge, SortsAscendingAndAddsTheExponentsOfEqualFactors)
{
    // 7 comes with the exponents 1 and 3 and 3 with 2 and 1, never side by side, so the merging
    // depends on the sorting before it. The 60-limb entry has to come last by value.
    wide_factor_list list = list_of({{7, 1}, {3, 2}, {7, 3}, {2, 1}, {capacity_bound - 1, 1}, {3, 1}});
    sort_and_merge(list);
    // Six entries fall to four, as two pairs merge: 7^(1+3) and 3^(2+1).
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(decimal(list[0].factor), "2");
    EXPECT_EQ(list[0].exponent, 1u);
    EXPECT_EQ(decimal(list[1].factor), "3");
    EXPECT_EQ(list[1].exponent, 3u);
    EXPECT_EQ(decimal(list[2].factor), "7");
    EXPECT_EQ(list[2].exponent, 4u);
    EXPECT_EQ(decimal(list[3].factor), mpz_class(capacity_bound - 1).get_str());
}

// The reference value, the product of (p^(e+1) - 1) / (p - 1). It holds only for distinct primes,
// and an entry of 1 would divide by zero. For 2^2 * 3 * 23 it gives 7 * 4 * 24 = 672.
mpz_class gmp_sigma(const std::vector<std::pair<mpz_class, unsigned>>& entries)
{
    mpz_class sigma = 1;
    for (const auto& [p, e] : entries) {
        mpz_class power;
        mpz_pow_ui(power.get_mpz_t(), p.get_mpz_t(), e + 1);
        sigma *= (power - 1) / (p - 1);
    }
    return sigma;
}

// Compares against sigma computed by GMP from the same entries, so the entries have to be a true
// factorization of n.
TEST(AliquotSuccessor, AgreesWithGmpOnRandomFactorizationsUpToSixtyLimbs)
{
    operand_source source(20240717u);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::pair<mpz_class, unsigned>> entries;
        mpz_class n = 1, p = 1;
        // Ascending distinct primes of growing size until the next would
        // leave the 60 limbs.
        for (;;) {
            mpz_class step = source.random_mpz(source.between(1, 12));
            mpz_class next;
            // The next prime lies strictly above p + step, which keeps the primes ascending and
            // distinct, as the reference formula needs.
            mpz_nextprime(next.get_mpz_t(), mpz_class(p + step).get_mpz_t());
            unsigned e = static_cast<unsigned>(source.between(1, 3));
            mpz_class power;
            mpz_pow_ui(power.get_mpz_t(), next.get_mpz_t(), e);
            // Tested before n is changed: the prime that would go too far is dropped, and n and
            // entries stay in step.
            if (n * power >= capacity_bound)
                break;
            n *= power;
            entries.emplace_back(next, e);
            p = next;
        }
        tal successor;
        bool fits = aliquot_successor(list_of(entries), make_tal(n), successor);
        mpz_class sigma = gmp_sigma(entries);
        // The limit applies to sigma itself and not to sigma - n. A sigma of 2^960 or more is
        // refused even where the difference would fit.
        ASSERT_EQ(fits, sigma < capacity_bound) << "n = " << n.get_str();
        if (fits) {
            ASSERT_EQ(decimal(successor), mpz_class(sigma - n).get_str()) << "n = " << n.get_str();
        }
    }
}

TEST(AliquotSuccessor, KnownTermsAndSigmaBeyondSixtyLimbs)
{
    tal successor;
    ASSERT_TRUE(aliquot_successor(list_of({{2, 2}, {3, 1}, {23, 1}}), make_tal(mpz_class(276)), successor));
    EXPECT_EQ(decimal(successor), "396");
    // A prime has no proper divisor but 1: sigma is 8, and 8 - 7 = 1.
    ASSERT_TRUE(aliquot_successor(list_of({{7, 1}}), make_tal(mpz_class(7)), successor));
    EXPECT_EQ(decimal(successor), "1");
    // A perfect number returns itself: sigma is 127 * 128 = 16256, twice 8128.
    ASSERT_TRUE(aliquot_successor(list_of({{2, 6}, {127, 1}}), make_tal(mpz_class(8128)), successor));
    EXPECT_EQ(decimal(successor), "8128");
    // 2^959: sigma = 2^960 - 1 fits, the successor is 2^959 - 1.
    mpz_class n = mpz_class(1) << 959;
    // Here sigma is the largest number of 60 limbs, so this is the last power of two whose
    // successor can be computed.
    ASSERT_TRUE(aliquot_successor(list_of({{2, 959}}), make_tal(n), successor));
    EXPECT_EQ(decimal(successor), mpz_class(n - 1).get_str());
    // 3 * 2^958 is below 2^960, but sigma = 4 (2^959 - 1) needs 961 bits.
    n = mpz_class(3) << 958;
    EXPECT_FALSE(aliquot_successor(list_of({{2, 958}, {3, 1}}), make_tal(n), successor));
}

}  // namespace
