// Differential tests of the arithmetic kernel against GMP, its edge cases,
// and the stops on broken preconditions.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tal/tal.h"
#include "tests/tal/gmp_reference.h"
#include "tests/tal/slot_fixtures.h"

using namespace numbers;

namespace {

using namespace gmp_reference;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// Round counter for most random loops. Where a takes its kind from round and b from round / 8, the
// 8 by 8 pairs of operand kinds repeat after 64 rounds, so 10000 rounds pass through them 156
// times.
constexpr int rounds = 10000;
// Limbs of a short slot and of a full one.
constexpr int S = short_tal_capacity;
// The tests count on 2 * S limbs fitting into F, because squares of short numbers are stored in
// full slots.
constexpr int F = tal_capacity;

// t holds `expected` in normal form within `capacity` limbs.
AssertionResult holds(tal_cref t, const mpz_class& expected, int capacity = tal_capacity)
{
    // The form is tested before the value because the right value is not enough: the words {4, 5,
    // 0} still mean 5 but carry a zero top limb, which the kernel refuses as an operand.
    if (!is_normal(t, capacity)) return AssertionFailure() << "not in normal form: " << dump(t);
    if (to_mpz(t) != expected) return AssertionFailure() << "got " << dump(t) << ", expected " << expected.get_str();
    return AssertionSuccess();
}

// Operands of k limbs: mostly random, some made of few limb values, some all
// 0xFFFF limbs, some powers of 65536.
mpz_class operand(operand_source& src, int k, int round)
{
    // Rounds 0 to 4 of each eight give random numbers. Case 7 gives the smallest number of k
    // limbs, a 1 above k - 1 zero limbs, and with k = 1 just the number 1.
    switch (round % 8) {
        case 5: return src.sparse_mpz(k);
        case 6: return all_ones(k);
        case 7: return limb_power(k - 1);
        default: return src.random_mpz(k);
    }
}

// Prints an operand in the same notation as dump(t), for messages written after the slot that held
// it has been overwritten.
std::string show(const mpz_class& a) { return dump(make_tal(a)); }

TEST(TalKernel, ConstantsAreOneLimbNumbers)
{
    // Pointers, so that the test reads the constants themselves and not copies of them.
    const std::pair<const tal_slot<1>*, limb> constants[] = {
        {&tal_zero, 0}, {&tal_one, 1}, {&tal_two, 2}, {&tal_three, 3}, {&tal_four, 4}, {&tal_five, 5}, {&tal_ten, 10}};
    for (const auto& [constant, value] : constants) {
        // The length word is twice the number of limbs. Zero is no exception: it has one limb of
        // value 0, so its words are {2, 0}.
        EXPECT_EQ(constant->words[0], 2);
        EXPECT_EQ(constant->words[1], value);
    }
}

TEST(TalKernel, AddMatchesGmp)
{
    operand_source src(101);
    for (int round = 0; round < rounds; ++round) {
        const int ka = src.between(1, F), kb = src.between(1, F);
        // Dividing by 8 holds b's kind still while a runs through its eight kinds. With the same
        // index for both, all-ones numbers would meet only all-ones numbers.
        const mpz_class A = operand(src, ka, round), B = operand(src, kb, round / 8);
        // A carry out of the top limb needs one limb more than the slot has, and tal_add stops the
        // program on that, so such sums are left out.
        if (limbs_needed(A + B) > tal_capacity) continue;
        const tal a = make_tal(A), b = make_tal(B);
        tal c;
        tal_add(a, b, c);
        EXPECT_TRUE(holds(c, A + B)) << "a = " << dump(a) << "\nb = " << dump(b);
        // The result may lie in either operand. Each copy serves as operand and destination at
        // once, while a and b stay unchanged for the next call and for the messages.
        tal c_is_a = a, c_is_b = b;
        tal_add(c_is_a, b, c_is_a);
        tal_add(a, c_is_b, c_is_b);
        EXPECT_TRUE(holds(c_is_a, A + B)) << "c := c + b, c = " << dump(a) << "\nb = " << dump(b);
        EXPECT_TRUE(holds(c_is_b, A + B)) << "c := a + c, a = " << dump(a) << "\nc = " << dump(b);
    }
}

TEST(TalKernel, AddOfAFullNumberToItself)
{
    // One limb below full length, so that the doubled number just fits: the carry out of the top
    // limb becomes a new limb 1, and the sum has F limbs. Here both operands and the destination
    // are one variable.
    tal c = make_tal(all_ones(F - 1));
    tal_add(c, c, c);
    EXPECT_TRUE(holds(c, 2 * all_ones(F - 1)));
}

TEST(TalKernel, SubMatchesGmp)
{
    operand_source src(102);
    for (int round = 0; round < rounds; ++round) {
        mpz_class A = operand(src, src.between(1, F), round), B = operand(src, src.between(1, F), round / 8);
        // tal_sub stops the program when a < b, so the larger number must come first.
        if (A < B) std::swap(A, B);
        const tal a = make_tal(A), b = make_tal(B);
        tal c;
        tal_sub(a, b, c);
        EXPECT_TRUE(holds(c, A - B)) << "a = " << dump(a) << "\nb = " << dump(b);
        tal c_is_a = a, c_is_b = b;
        tal_sub(c_is_a, b, c_is_a);
        tal_sub(a, c_is_b, c_is_b);
        EXPECT_TRUE(holds(c_is_a, A - B)) << "c := c - b, c = " << dump(a) << "\nb = " << dump(b);
        EXPECT_TRUE(holds(c_is_b, A - B)) << "c := a - c, a = " << dump(a) << "\nc = " << dump(b);
        // Both operands are the same variable, and c still holds the limbs of the difference
        // before. The result must shrink to a single zero limb.
        tal_sub(a, a, c);
        EXPECT_TRUE(holds(c, 0)) << "a - a, a = " << dump(a);
    }
}

TEST(TalKernel, SubDropsEveryZeroTopLimb)
{
    operand_source src(103);
    // B gets k limbs above two zero limbs, so k may go up to F - 2 before B outgrows a full slot.
    for (int k = 1; k <= F - 2; ++k) {
        // a and b agree in every limb but the lowest few.
        const mpz_class B = src.random_mpz(k) << (limb_bits * 2);
        // The added number is at most 2^20 and lands in the two zero limbs, so nothing carries
        // into the limbs above. The difference has one or two limbs however long the operands are,
        // and the k limbs that cancel must go.
        const mpz_class A = B + src.between(0, 1 << 20);
        tal c;
        tal_sub(make_tal(A), make_tal(B), c);
        EXPECT_TRUE(holds(c, A - B)) << "a = " << show(A) << "\nb = " << show(B);
    }
}

TEST(TalKernel, MulSmallMatchesGmp)
{
    operand_source src(104);
    for (int round = 0; round < rounds; ++round) {
        const mpz_class A = operand(src, src.between(1, F), round);
        // Out of five rounds one takes the largest multiplier, one a value from 0 to 3, and the
        // others any limb. As 5 and 8 share no factor, each choice meets each operand kind within
        // 40 rounds.
        const limb m = round % 5 == 0 ? limb{0xFFFF} : round % 5 == 1 ? limb(src.between(0, 3)) : src.any_limb();
        if (limbs_needed(A * m) > tal_capacity) continue;
        tal a = make_tal(A), c;
        tal_mul_small(m, a, c);
        EXPECT_TRUE(holds(c, A * m)) << "m = " << m << ", a = " << dump(a);
        // The product now replaces a, which is why the message below prints the operand from A.
        tal_mul_small(m, a, a);
        EXPECT_TRUE(holds(a, A * m)) << "in place: m = " << m << ", a = " << show(A);
    }
}

TEST(TalKernel, MulMatchesGmp)
{
    operand_source src(105);
    for (int round = 0; round < rounds; ++round) {
        const int ka = src.between(1, F - 1);
        // A product of ka and kb limbs has ka + kb limbs or one fewer: 2 * 3 stays in one limb,
        // 0x100 * 0x100 needs two. Lengths adding up to F + 1 can therefore still give a product
        // of F limbs, and the check below drops those that don't fit.
        const int kb = src.between(1, F + 1 - ka);
        const mpz_class A = operand(src, ka, round), B = operand(src, kb, round / 8);
        if (limbs_needed(A * B) > tal_capacity) continue;
        const tal a = make_tal(A), b = make_tal(B);
        tal c;
        tal_mul(a, b, c);
        EXPECT_TRUE(holds(c, A * B)) << "a = " << dump(a) << "\nb = " << dump(b);
        tal c_is_a = a, c_is_b = b;
        // With the destination in an operand, a product limb stored too early would destroy a limb
        // that later partial products still need.
        tal_mul(c_is_a, b, c_is_a);
        tal_mul(a, c_is_b, c_is_b);
        EXPECT_TRUE(holds(c_is_a, A * B)) << "c := c * b, c = " << dump(a) << "\nb = " << dump(b);
        EXPECT_TRUE(holds(c_is_b, A * B)) << "c := a * c, a = " << dump(a) << "\nc = " << dump(b);
    }
}

TEST(TalKernel, MulSquaresInPlace)
{
    operand_source src(106);
    // Lengths stop at S because a square of k limbs can take 2 * k. The single variable c is both
    // factors and the result.
    for (int k = 1; k <= S; ++k) {
        for (const mpz_class& A : {src.random_mpz(k), all_ones(k), limb_power(k - 1)}) {
            tal c = make_tal(A);
            tal_mul(c, c, c);
            EXPECT_TRUE(holds(c, A * A)) << "c := c * c, c = " << show(A);
        }
    }
}

TEST(TalKernel, ProductOfTwoShortNumbersFillsAFullOne)
{
    const short_tal a = make_tal<short_tal_capacity>(all_ones(S));
    tal c;
    tal_mul(a, a, c);
    EXPECT_TRUE(holds(c, all_ones(S) * all_ones(S)));
    // The square is 65536^(2 * S) - 2 * 65536^S + 1, just below the next power, so it uses the
    // full 2 * S limbs.
    EXPECT_EQ(tal_limbs(c), 2 * S);
}

TEST(TalKernel, DivmodSmallAndModSmallMatchGmp)
{
    operand_source src(107);
    for (int round = 0; round < rounds; ++round) {
        const mpz_class A = operand(src, src.between(1, F), round);
        limb d;
        // Zero is kept out of each branch, since a zero divisor stops the program. Case 2 gives
        // the powers of two from 1 to 32768, and the default takes half of the rounds.
        switch (round % 6) {
            case 0: d = 0xFFFF; break;
            case 1: d = limb(src.between(1, 16)); break;
            case 2: d = limb(1u << src.between(0, 15)); break;
            default: d = src.nonzero_limb();
        }
        const tal a = make_tal(A);
        const unsigned long expected_r = mpz_class(A % d).get_ui();
        EXPECT_EQ(tal_mod_small(a, d), expected_r) << "d = " << d << ", a = " << dump(a);
        EXPECT_TRUE(holds(a, A)) << "tal_mod_small changed its operand";
        // tal_divmod_small divides in place: q goes in as the dividend, comes out as the quotient,
        // and the remainder is the return value.
        tal q = a;
        EXPECT_EQ(tal_divmod_small(q, d), expected_r) << "d = " << d << ", a = " << dump(a);
        EXPECT_TRUE(holds(q, A / d)) << "d = " << d << ", a = " << dump(a);
    }
}

TEST(TalKernel, DivmodSmallAndModSmallForEveryDivisor)
{
    operand_source src(116);
    for (const mpz_class& A : {all_ones(F), src.random_mpz(F - 1), src.random_mpz(S)}) {
        const tal a = make_tal(A);
        mpz_class expected_q;
        // d is wider than a limb on purpose. A 16-bit counter would wrap from 0xFFFF to 0 and the
        // loop would not end.
        for (unsigned d = 1; d <= 0xFFFF; ++d) {
            // This GMP call stores the quotient in expected_q and returns the remainder, so one
            // division gives both expected values.
            const unsigned long expected_r = mpz_fdiv_q_ui(expected_q.get_mpz_t(), A.get_mpz_t(), d);
            // ASSERT leaves the test at the first bad divisor, where EXPECT could print tens of
            // thousands of failures.
            ASSERT_EQ(tal_mod_small(a, limb(d)), expected_r) << "d = " << d << ", a = " << dump(a);
            tal q = a;
            ASSERT_EQ(tal_divmod_small(q, limb(d)), expected_r) << "d = " << d << ", a = " << dump(a);
            ASSERT_TRUE(holds(q, expected_q)) << "d = " << d << ", a = " << dump(a);
        }
    }
}

TEST(TalKernel, DivmodSmallOnAShortSlot)
{
    short_tal a = make_tal<short_tal_capacity>(all_ones(S));
    // 65536 leaves remainder 1 modulo 3, so 65536^S - 1 is divisible by 3. The remainder is 0 and
    // each quotient limb is 0x5555.
    EXPECT_EQ(tal_divmod_small(a, 3), 0);
    EXPECT_TRUE(holds(a, all_ones(S) / 3, short_tal_capacity));
}

// Dividends and divisors that make quotient-digit estimates borderline:
// quotients of all-0xFFFF limbs with maximal remainders, divisors whose top
// limb equals the partial remainder's top limb, divisors with a lone top
// bit, and the classic case where the corrected estimate is still one too
// large and the divisor must be added back.
std::vector<std::pair<mpz_class, mpz_class>> borderline_divisions()
{
    // The first add-back case below, worked in 16-bit digits: 0x7FFF8000 / 0x8000 estimates 0xFFFF
    // with nothing left over, and the divisor's second digit 0 does not lower it. But 0xFFFF times
    // the divisor is 0x7FFF80000000FFFF, more than the dividend, so the true digit is 0xFFFE.
    std::vector<std::pair<mpz_class, mpz_class>> cases;
    operand_source src(108);
    for (int kb = 2; kb <= 40; ++kb) {
        // j is the number of quotient limbs. The bound keeps the longest dividend built here, kb +
        // j limbs, within a full slot.
        for (int j = 1; j + kb <= F - 1; j += 3) {
            const mpz_class B = kb % 3 == 0 ? all_ones(kb) : src.random_mpz(kb);
            // The quotient is 65536^j - 1, that is j limbs of 0xFFFF, and the remainder B - 1 is
            // the largest there can be.
            cases.emplace_back(B * (limb_power(j) - 1) + (B - 1), B);
            cases.emplace_back(B * limb_power(j) - 1, B);
            // The dividend's top limbs repeat the divisor's: the first
            // partial remainder has the divisor's top limb.
            cases.emplace_back((B << (limb_bits * j)) + (B >> limb_bits), B);
            // For kb = 3 this is 0x80000001. For kb = 2 it is the single limb 0x8001, so division
            // by one limb gets its turn as well.
            const mpz_class lone = limb_power(kb - 1) / 2 + 1;  // 0x8000 0000 ... 0001
            cases.emplace_back(lone * (limb_power(j) - 1) + (lone - 1), lone);
            // all_ones(kb) + 1 is 65536^kb, so for kb = 2 the divisor is 0xFFFF0000: the largest
            // top limb with nothing below it to correct an estimate.
            const mpz_class top_ones = all_ones(kb) - limb_power(kb - 1) + 1;  // 0xFFFF 0...01
            cases.emplace_back(top_ones * limb_power(j) - 1, top_ones);
        }
    }
    // Add back, with 16-bit and 64-bit digits.
    cases.emplace_back(mpz_class("0x7fff800000000000"), mpz_class("0x800000000001"));
    cases.emplace_back(mpz_class("0x7fffffffffffffff800000000000000000000000000000000000000000000000"),
                       mpz_class("0x800000000000000000000000000000000000000000000001"));
    // The leading digits suggest 4, as 0x8 / 0x2, yet 4 times the divisor ends in 4 where the
    // dividend ends in 3. The quotient is 3 and the remainder 0x2 followed by zeros.
    cases.emplace_back(mpz_class("0x800000000000000000000003"), mpz_class("0x200000000000000000000001"));
    cases.emplace_back(mpz_class("0x80000000000000000000000000000000000000000000000000000003"),
                       mpz_class("0x20000000000000000000000000000001"));
    return cases;
}

// Divides with four separate variables and checks both results. It uses EXPECT, so a failing pair
// is reported and the caller's loop goes on.
void expect_divmod(const mpz_class& A, const mpz_class& B)
{
    const tal a = make_tal(A), b = make_tal(B);
    tal q, r;
    tal_divmod(a, b, q, r);
    EXPECT_TRUE(holds(q, A / B)) << "quotient of a = " << dump(a) << "\nby b = " << dump(b);
    EXPECT_TRUE(holds(r, A % B)) << "remainder of a = " << dump(a) << "\nby b = " << dump(b);
}

TEST(TalKernel, DivmodMatchesGmp)
{
    operand_source src(109);
    for (int round = 0; round < 2 * rounds; ++round) {
        const int ka = src.between(1, F);
        // Every third round keeps the divisor no longer than the dividend, which makes real
        // quotients common. The other rounds draw the lengths independently and so also bring
        // dividends below the divisor.
        const int kb = round % 3 == 0 ? src.between(1, ka) : src.between(1, F);
        expect_divmod(operand(src, ka, round), operand(src, kb, round / 8));
    }
}

TEST(TalKernel, DivmodOfBorderlineOperands)
{
    for (const auto& [A, B] : borderline_divisions()) expect_divmod(A, B);
}

TEST(TalKernel, DivmodOfFullNumbers)
{
    // Every divisor length against a full dividend, a full divisor too.
    operand_source src(110);
    for (int kb = 1; kb <= F; ++kb) {
        expect_divmod(all_ones(F), all_ones(kb));
        expect_divmod(src.random_mpz(F), src.random_mpz(kb));
        // A dividend of a lone 1 above F - 1 zero limbs, so the quotient digits come from
        // remainders into which nothing but zeros is brought down.
        expect_divmod(limb_power(F - 1), src.random_mpz(kb));
    }
}

TEST(TalKernel, DivmodResultsMayShareOperands)
{
    operand_source src(111);
    for (int round = 0; round < 500; ++round) {
        const mpz_class A = operand(src, src.between(1, F), round);
        const mpz_class B = operand(src, src.between(1, 40), round / 8);
        const tal a = make_tal(A), b = make_tal(B);
        tal q = a, r;
        // The quotient overwrites the dividend here. The next two calls put the remainder into the
        // dividend and then into the divisor, so neither input may be read again once results are
        // being stored.
        tal_divmod(q, b, q, r);
        EXPECT_TRUE(holds(q, A / B)) << "q := a div b, a = " << dump(a) << "\nb = " << dump(b);
        EXPECT_TRUE(holds(r, A % B)) << "q := a div b, a = " << dump(a) << "\nb = " << dump(b);
        tal r_is_a = a;
        tal_divmod(r_is_a, b, q, r_is_a);
        EXPECT_TRUE(holds(r_is_a, A % B)) << "r := a mod b, a = " << dump(a) << "\nb = " << dump(b);
        tal r_is_b = b;
        tal_divmod(a, r_is_b, q, r_is_b);
        EXPECT_TRUE(holds(q, A / B)) << "r is b, a = " << dump(a) << "\nb = " << dump(b);
        EXPECT_TRUE(holds(r_is_b, A % B)) << "r is b, a = " << dump(a) << "\nb = " << dump(b);
    }
}

TEST(TalKernel, DivmodIntoShortSlots)
{
    // A product of two numbers below the divisor divided by it: the case of
    // modular multiplication, quotient and remainder in short slots.
    operand_source src(112);
    for (int round = 0; round < 300; ++round) {
        const mpz_class M = src.random_mpz(src.between(1, S));
        // Both factors are below M, so X * Y / M is below M too and fits a short slot like the
        // remainder. With M = 7 and X = Y = 6, 36 gives quotient 5 and remainder 1.
        const mpz_class X = src.random_mpz(S) % M, Y = src.random_mpz(S) % M;
        tal product;
        tal_mul(make_tal(X), make_tal(Y), product);
        short_tal q, r;
        tal_divmod(product, make_tal<short_tal_capacity>(M), q, r);
        EXPECT_TRUE(holds(q, X * Y / M, short_tal_capacity))
            << "m = " << show(M) << "\nx = " << show(X) << "\ny = " << show(Y);
        EXPECT_TRUE(holds(r, X * Y % M, short_tal_capacity))
            << "m = " << show(M) << "\nx = " << show(X) << "\ny = " << show(Y);
    }
}

TEST(TalKernel, CompareMatchesGmp)
{
    operand_source src(113);
    for (int round = 0; round < rounds; ++round) {
        const int k = src.between(1, F);
        const mpz_class A = operand(src, k, round);
        // Same length as often as not; sometimes equal up to the lowest limb.
        mpz_class B = round % 2 == 0 ? operand(src, k, round / 2) : operand(src, src.between(1, F), round / 2);
        // Flipping at most the two lowest bits leaves B equal to A or different in the lowest limb
        // alone, so the comparison has to go down through the whole length.
        if (round % 5 == 0) B = A ^ src.between(0, 3);
        const tal a = make_tal(A), b = make_tal(B);
        // GMP's cmp promises just the sign of its result, while tal_compare must return exactly 1,
        // 0 or -1, so the sign is turned into those values first.
        EXPECT_EQ(tal_compare(a, b), cmp(A, B) > 0   ? 1
                                     : cmp(A, B) < 0 ? -1
                                                     : 0)
            << "a = " << dump(a) << "\nb = " << dump(b);
        EXPECT_EQ(tal_compare(a, a), 0) << "a = " << dump(a);
    }
}

TEST(TalKernel, ShiftsMatchGmp)
{
    operand_source src(114);
    for (int round = 0; round < rounds; ++round) {
        // One limb is kept free because a left shift can carry into a new one, as 0x8000 << 1
        // does.
        const mpz_class A = operand(src, src.between(1, F - 1), round);
        // The allowed counts differ: a left shift takes 0 to 15, a right shift also 16, which
        // drops a whole limb.
        const int left = round % 16, right = round % 17;
        tal a = make_tal(A);
        tal_shift_left(a, left);
        EXPECT_TRUE(holds(a, A << left)) << "k = " << left << ", a = " << show(A);
        a = make_tal(A);
        tal_shift_right(a, right);
        EXPECT_TRUE(holds(a, A >> right)) << "k = " << right << ", a = " << show(A);
    }
}

TEST(TalKernel, ShiftLeftFillsAShortSlot)
{
    // Shifting right by 15 leaves a top limb of 1. The shift back brings the number to exactly 16
    // * S bits, so the slot is full and nothing may carry out.
    short_tal a = make_tal<short_tal_capacity>(all_ones(S) >> 15);
    tal_shift_left(a, 15);
    EXPECT_TRUE(holds(a, (all_ones(S) >> 15) << 15, short_tal_capacity));
}

TEST(TalKernel, DivideLimbPairAndLeadingZeroBits)
{
    operand_source src(115);
    for (int round = 0; round < rounds; ++round) {
        const limb d = round % 7 == 0 ? limb{0xFFFF} : src.nonzero_limb();
        // hi must be below d, or the quotient would not fit in one limb. hi = d - 1 is the
        // extreme: with lo = 0xFFFF the pair is d * 65536 - 1, which gives quotient 0xFFFF and
        // remainder d - 1.
        const limb hi = round % 3 == 0 ? limb(d - 1) : limb(src.any_limb() % d);
        const limb lo = round % 5 == 0 ? limb{0xFFFF} : src.any_limb();
        limb q = 0, r = 0;
        divide_limb_pair(hi, lo, d, q, r);
        const std::uint32_t x = (std::uint32_t{hi} << 16) | lo;
        EXPECT_EQ(q, x / d) << hi << ":" << lo << " / " << d;
        EXPECT_EQ(r, x % d) << hi << ":" << lo << " / " << d;
    }
    for (int bit = 0; bit < 16; ++bit) {
        // This line and the next try the smallest and the largest number with that top bit. For
        // bit 3 they are 8 and 15, both with 12 leading zeros.
        EXPECT_EQ(leading_zero_bits(limb(1u << bit)), 15 - bit);
        EXPECT_EQ(leading_zero_bits(limb((2u << bit) - 1)), 15 - bit);
    }
}

// Each case builds a number by kernel operations and names the words it
// must leave: the length word, then the limbs.
struct edge_case {
    const char* name;
    // Gets a slot full of old limbs and must leave the result in it. Some cases also check the
    // remainder returned on the way.
    std::function<void(tal&)> build;
    std::vector<limb> words;
};

tal of(const char* decimal) { return make_tal(mpz_class(decimal)); }

TEST(TalKernel, EdgeCases)
{
    // The expected words read lowest limb first. 65536 is {4, 0, 1}: length word 4 for two limbs,
    // then the limbs 0 and 1.
    const edge_case cases[] = {
        {"65535 + 1 carries into a new limb", [](tal& t) { tal_add(of("65535"), tal_one, t); }, {4, 0, 1}},
        {"65536^3 - (65536^3 - 1) drops every zero top limb",
         [](tal& t) { tal_sub(make_tal(limb_power(3)), make_tal(limb_power(3) - 1), t); },
         {2, 1}},
        {"a - a is zero", [](tal& t) { tal_sub(make_tal(all_ones(9)), make_tal(all_ones(9)), t); }, {2, 0}},
        {"zero times a number", [](tal& t) { tal_mul(tal_zero, make_tal(all_ones(9)), t); }, {2, 0}},
        {"a number times zero", [](tal& t) { tal_mul(make_tal(all_ones(9)), tal_zero, t); }, {2, 0}},
        {"a number times the small 0", [](tal& t) { tal_mul_small(0, make_tal(all_ones(9)), t); }, {2, 0}},
        {"7 div 10 is zero",
         [](tal& t) {
             t = of("7");
             EXPECT_EQ(tal_divmod_small(t, 10), 7);
         },
         {2, 0}},
        {"65536 div 2 drops the top limb",
         [](tal& t) {
             t = of("65536");
             EXPECT_EQ(tal_divmod_small(t, 2), 0);
         },
         {2, 32768}},
        {"shift right of a limb below 2^k is zero",
         [](tal& t) {
             // 1000 is below 2^10 = 1024, so no bit survives, and the result must still keep one
             // zero limb.
             t = of("1000");
             tal_shift_right(t, 10);
         },
         {2, 0}},
        {"shift right by 16 drops the lowest limb",
         [](tal& t) {
             t = make_tal(limb_power(2) + 0x1234);
             tal_shift_right(t, 16);
         },
         {4, 0, 1}},
        {"shift right by 0 changes nothing",
         [](tal& t) {
             t = of("65537");
             tal_shift_right(t, 0);
         },
         {4, 1, 1}},
        {"shift left carries into a new limb",
         [](tal& t) {
             t = of("32768");
             tal_shift_left(t, 1);
         },
         {4, 0, 1}},
        {"set small", [](tal& t) { tal_set_small(0xABCD, t); }, {2, 0xABCD}},
        {"copy of a constant", [](tal& t) { tal_copy(tal_ten, t); }, {2, 10}},
    };
    for (const auto& c : cases) {
        tal t = make_tal(all_ones(F));  // stale limbs everywhere
        c.build(t);
        // Copies the length word and as many limbs as it announces. Old limbs above them are
        // allowed to remain, but a length word that is too large makes the vectors differ.
        const std::vector<limb> got(t.words, t.words + limb_count(t.words[0]) + 1);
        EXPECT_EQ(got, c.words) << c.name;
    }
}

TEST(TalKernel, DivmodEdgeCases)
{
    // q and r serve all the divisions below, so each one must fully replace the results of the one
    // before.
    tal q, r;
    // a < b: zero quotient, the dividend as remainder.
    tal_divmod(of("12345678901234567890"), of("12345678901234567891"), q, r);
    EXPECT_TRUE(holds(q, 0));
    EXPECT_TRUE(holds(r, mpz_class("12345678901234567890")));
    // One-limb divisor.
    tal_divmod(of("1000000000000000000000"), of("7"), q, r);
    // 7 * 142857142857142857142 is 999999999999999999994, which is 6 short of the dividend.
    EXPECT_TRUE(holds(q, mpz_class("142857142857142857142")));
    EXPECT_TRUE(holds(r, 6));
    // A divisor whose top limb has its top bit set: no normalization shift.
    const mpz_class B = limb_power(3) - 12345, A = B * 777 + 4321;
    // B lies just under 65536^3, so its top limb is 0xFFFF. As 4321 is below B, the quotient is
    // 777 and the remainder 4321.
    tal_divmod(make_tal(A), make_tal(B), q, r);
    EXPECT_TRUE(holds(q, 777));
    EXPECT_TRUE(holds(r, 4321));
    // Equal operands.
    tal_divmod(make_tal(all_ones(20)), make_tal(all_ones(20)), q, r);
    EXPECT_TRUE(holds(q, 1));
    EXPECT_TRUE(holds(r, 0));
    // Zero dividend.
    tal_divmod(tal_zero, make_tal(all_ones(20)), q, r);
    EXPECT_TRUE(holds(q, 0));
    EXPECT_TRUE(holds(r, 0));
}

TEST(TalKernel, CompareByLengthFirst)
{
    // {4, 0, 1} beats {2, 65535} by its length, although its lowest limb is smaller. This holds
    // because normal form has no zero top limbs.
    EXPECT_EQ(tal_compare(of("65536"), of("65535")), 1);
    EXPECT_EQ(tal_compare(of("65535"), of("65536")), -1);
    EXPECT_EQ(tal_compare(make_tal(all_ones(7)), make_tal(all_ones(7))), 0);
    EXPECT_EQ(tal_compare(tal_zero, tal_zero), 0);
    EXPECT_EQ(tal_compare(tal_zero, tal_one), -1);
}

TEST(TalKernel, FullShortSlotsAreWrittenWithinTheirWords)
{
    // A length word, S limbs and 8 more limbs, with no padding between. A write past the slot
    // therefore lands in the guard limbs.
    static_assert(sizeof(guarded_short_tal) == sizeof(limb) * (short_tal_capacity + 1 + 8));
    const mpz_class max_short = all_ones(S);
    guarded_short_tal c;
    tal_add(make_tal(max_short - 5), make_tal(5), c.slot);
    EXPECT_TRUE(holds(c.slot, max_short, short_tal_capacity));
    // (65536^15 - 1) * (65536^15 + 1) is 65536^30 - 1, so the product is 30 limbs of 0xFFFF.
    tal_mul(make_tal(all_ones(15)), make_tal(limb_power(15) + 1), c.slot);
    EXPECT_TRUE(holds(c.slot, all_ones(15) * (limb_power(15) + 1), short_tal_capacity));
    tal_mul_small(0xFFFF, make_tal(all_ones(29)), c.slot);
    EXPECT_TRUE(holds(c.slot, all_ones(29) * 0xFFFF, short_tal_capacity));
    tal_copy(make_tal(max_short), c.slot);
    // Dropping one limb and then shifting left by 15 bits fills the top limb again up to 0x7FFF,
    // so the carry goes into the last limb of the slot.
    tal_shift_right(c.slot, 16);
    tal_shift_left(c.slot, 15);
    EXPECT_TRUE(holds(c.slot, (max_short >> 16) << 15, short_tal_capacity));
    tal_sub(make_tal(limb_power(S) - 1), tal_zero, c.slot);
    EXPECT_TRUE(holds(c.slot, max_short, short_tal_capacity));
    // Checked once at the end, which covers each write to the slot above.
    EXPECT_TRUE(c.guard_intact());
}

TEST(TalKernel, ViewOfAnyCapacityIsRespected)
{
    // The array has room for a full number, but the view over it admits 3 limbs. The filling
    // pattern shows whether anything beyond the view was touched.
    limb words[tal_capacity + 1];
    std::fill(std::begin(words), std::end(words), limb{0x5A5A});
    const tal_ref three_limbs(words, 3);
    // Two limbs times {0, 1} give exactly three limbs: 0, 0xFFFF, 0xFFFF.
    tal_mul(make_tal(all_ones(2)), make_tal(limb_power(1)), three_limbs);
    EXPECT_TRUE(holds(tal_cref(three_limbs), all_ones(2) * limb_power(1), 3));
    // The view owns the length word and three limbs, words 0 to 3. The pattern must be intact from
    // word 4 on.
    EXPECT_TRUE(std::all_of(words + 4, std::end(words), [](limb w) { return w == 0x5A5A; }));
}

// Broken preconditions stop the program with a message naming the routine.
using TalKernelDeathTest = ::testing::Test;

// The limbs stay valid and the length word alone is replaced, so a stop can come from nothing but
// that word.
tal invalid_length(limb L)
{
    tal t = make_tal(all_ones(F));
    t.words[0] = L;
    return t;
}

TEST(TalKernelDeathTest, ZeroDivisors)
{
    // A death test runs its statement in a child process. Variables of this process are not
    // changed by it, so a, q and r can be used again.
    tal a = make_tal(all_ones(10)), q, r;
    EXPECT_DEATH(tal_divmod_small(a, 0), "tal: tal_divmod_small: zero divisor");
    EXPECT_DEATH(tal_mod_small(a, 0), "tal: tal_mod_small: zero divisor");
    EXPECT_DEATH(tal_divmod(a, tal_zero, q, r), "tal: tal_divmod: zero divisor");
    limb lq, lr;
    // No limb is below 0, so the check on the high limb also catches a zero divisor.
    EXPECT_DEATH(divide_limb_pair(0, 5, 0, lq, lr), "tal: divide_limb_pair: high limb not below the divisor");
    // With the high limb equal to the divisor the quotient would be 65536, one more than a limb
    // can hold.
    EXPECT_DEATH(divide_limb_pair(7, 5, 7, lq, lr), "tal: divide_limb_pair: high limb not below the divisor");
}

TEST(TalKernelDeathTest, SubtractionBelowZero)
{
    tal c;
    EXPECT_DEATH(tal_sub(of("5"), of("65536"), c), "tal: tal_sub: a < b");
    // Equal lengths and equal limbs down to the lowest, so here the order can't be told from the
    // length as it can in the case above.
    EXPECT_DEATH(tal_sub(make_tal(limb_power(9)), make_tal(limb_power(9) + 1), c), "tal: tal_sub: a < b");
}

TEST(TalKernelDeathTest, ResultsBeyondTheDestination)
{
    short_tal c;
    const tal max_short = make_tal(all_ones(S));
    const char* beyond = "result exceeds the destination's capacity";
    EXPECT_DEATH(tal_add(max_short, tal_one, c), beyond);
    // For even S the factors have S / 2 + 1 limbs each, and the product S + 1, one too many.
    EXPECT_DEATH(tal_mul(make_tal(all_ones(S / 2 + 1)), make_tal(limb_power(S / 2)), c), beyond);
    EXPECT_DEATH(tal_mul_small(2, max_short, c), beyond);
    EXPECT_DEATH(tal_copy(make_tal(limb_power(S)), c), beyond);
    // Subtracting zero leaves S + 1 limbs, so even a subtraction must check the room in its
    // destination.
    EXPECT_DEATH(tal_sub(make_tal(limb_power(S)), tal_zero, c), beyond);
    tal full = make_tal(all_ones(F)), r;
    EXPECT_DEATH(tal_shift_left(full, 1), beyond);
    EXPECT_DEATH(tal_add(full, full, full), beyond);
    EXPECT_DEATH(tal_mul(full, full, full), beyond);
    short_tal q;
    // The quotient has F limbs of 0x5555 and can't fit into a short slot. The two calls below give
    // the quotient a full slot and the remainder the short one, to reach the other check.
    EXPECT_DEATH(tal_divmod(full, of("3"), q, r), beyond);
    // The dividend is one less than the divisor, so it becomes the remainder unchanged, with S +
    // 10 limbs.
    EXPECT_DEATH(tal_divmod(make_tal(all_ones(S + 10) - 1), make_tal(all_ones(S + 10)), r, q), beyond);
    EXPECT_DEATH(tal_divmod(full, make_tal(limb_power(S + 9) + 1), r, q), beyond);
    // A view with room for a length word and no limbs: any number needs at least one limb, so even
    // 1 is too large.
    const tal_ref no_limbs(r.words, 0);
    EXPECT_DEATH(tal_set_small(1, no_limbs), beyond);
}

TEST(TalKernelDeathTest, ShiftCountsOutOfRange)
{
    tal a = of("12345");
    EXPECT_DEATH(tal_shift_left(a, 16), "tal: tal_shift_left: shift count out of range");
    EXPECT_DEATH(tal_shift_left(a, -1), "tal: tal_shift_left: shift count out of range");
    EXPECT_DEATH(tal_shift_right(a, 17), "tal: tal_shift_right: shift count out of range");
    // Zero has no top bit to count down to, so it is refused and gets no count.
    EXPECT_DEATH(leading_zero_bits(0), "tal: leading_zero_bits: zero word");
}

TEST(TalKernelDeathTest, InvalidOperands)
{
    tal c;
    // In turn: no limbs at all, an odd value, one limb more than a full slot has, and an odd value
    // far out of range. A valid length word is even and lies between 2 and 2 * F.
    for (const limb L : {limb{0}, limb{3}, limb{2 * F + 2}, limb{0xFFFF}}) {
        EXPECT_DEATH(tal_add(invalid_length(L), tal_one, c), "tal: tal_add: invalid length word");
        EXPECT_DEATH(tal_compare(tal_one, invalid_length(L)), "tal: tal_compare: invalid length word");
        EXPECT_DEATH(tal_mod_small(invalid_length(L), 7), "tal: tal_mod_small: invalid length word");
    }
    tal leading_zero = make_tal(all_ones(5));
    // words[5] is the top limb of a five-limb number. The length word still says 10, so the form
    // is broken though the length itself is valid.
    leading_zero.words[5] = 0;
    EXPECT_DEATH(tal_mul(leading_zero, tal_two, c), "tal: tal_mul: operand not in normal form");
    // A length word beyond the slot it lies in.
    short_tal s;
    // This length would be valid in a full slot, so the routine has to know the capacity of the
    // slot it was given. No limbs are set, as the stop comes from the length word.
    s.words[0] = 2 * (S + 1);
    EXPECT_DEATH(tal_divmod_small(s, 3), "tal: tal_divmod_small: length word beyond the slot's capacity");
    tal q;
    EXPECT_DEATH(tal_divmod(of("10"), of("3"), q, q), "tal: tal_divmod: quotient and remainder are the same variable");
}

}  // namespace
