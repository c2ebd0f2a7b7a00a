// The straight-line mulx/adcx/adox Montgomery square and product against GMP
// at every word count, beside the column code they replace.

#include "tal/montgomery_adx.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tal/montgomery.h"
#include "tests/tal/gmp_reference.h"

#ifdef SEQTOOLS_MONTGOMERY_ADX

using namespace numbers;

namespace {

using gmp_reference::make_tal;
using gmp_reference::operand_source;
using gmp_reference::to_mpz;
using montgomery::word;

// 2^(64 k).
mpz_class word_power(int k) { return mpz_class(1) << (montgomery::word_bits * k); }

// a b R^-1 mod m by GMP, R = 2^(64 N).
mpz_class reference_product(const mpz_class& a, const mpz_class& b, const mpz_class& m, int n)
{
    // The variable first holds R and is then inverted in place. The inverse exists because m is
    // odd and above 1. For m = 3 and n = 1, 2^64 leaves 1 modulo 3, so the result is simply a * b
    // mod 3.
    mpz_class r_inverse = word_power(n);
    mpz_invert(r_inverse.get_mpz_t(), r_inverse.get_mpz_t(), m.get_mpz_t());
    return a * b * r_inverse % m;
}

// Taking the array by reference lets the compiler deduce N, so callers need not repeat the word
// count.
template <int N>
mpz_class value_of(const word (&w)[N])
{
    short_tal t;
    montgomery::from_words(w, t);
    return to_mpz(t);
}

// Odd moduli of exactly n words: just above 2^(64 n - 1), just below 2^(64 n)
// (all carries), a top word of 1, a low word of 1 (m^-1 = 1), random.
std::vector<mpz_class> edge_moduli(int n, operand_source& source)
{
    // operand_source measures lengths in limbs, not in words.
    const int limbs = n * montgomery::limbs_per_word;
    std::vector<mpz_class> moduli = {
        word_power(n) / 2 + 1,
        word_power(n) - 1,
        word_power(n - 1) + 1,
        word_power(n) - word_power(n - 1) + 1,
        word_power(n) / 2 + word_power(n) / 4 - 1,
    };
    for (int i = 0; i < 6; ++i) {
        mpz_class m = source.random_mpz(limbs) | 1;
        // Every other random modulus gets its top bit set, so that both full and smaller top words
        // occur.
        if (i % 2 == 0) m |= word_power(n) / 2;
        moduli.push_back(m);
    }
    // The smallest modulus the filter below lets through, which has one word and so belongs to n =
    // 1.
    if (n == 1) moduli.push_back(3);
    std::vector<mpz_class> odd;
    for (const mpz_class& m : moduli) {
        // The formulas above don't suit each n. For n = 1 the third gives 2 and the fourth 2^64,
        // and both are dropped here because they are even.
        if (m > 1 && m % 2 == 1 && m < word_power(n) && m >= word_power(n - 1)) odd.push_back(m);
    }
    return odd;
}

// Operands below m: 0, 1, 2, m - 1, m - 2, half of m, values of many set
// bits and random.
std::vector<mpz_class> edge_operands(const mpz_class& m, int n, operand_source& source)
{
    // For small moduli some of these coincide, which costs a repeated check and nothing more.
    std::vector<mpz_class> operands = {0, 1, 2, m - 1, m - 2, m / 2, (word_power(n) - 1) % m};
    for (int i = 0; i < 8; ++i) operands.push_back(source.random_mpz(n * montgomery::limbs_per_word) % m);
    return operands;
}

template <int N>
void check_word_count(operand_source& source)
{
    for (const mpz_class& m : edge_moduli(N, source)) {
        const short_tal m_tal = make_tal<short_tal_capacity>(m);
        montgomery::modulus<N> md(m_tal);
        const std::vector<mpz_class> operands = edge_operands(m, N, source);
        for (std::size_t i = 0; i < operands.size(); ++i) {
            const mpz_class& a = operands[i];
            // There are 15 operands, and 7 shares no factor with 15, so each one serves exactly
            // once as b: index 0 meets 3, 1 meets 10, and 2 meets itself.
            const mpz_class& b = operands[(i * 7 + 3) % operands.size()];
            word wa[N], wb[N];
            montgomery::to_words(make_tal<short_tal_capacity>(a), wa);
            montgomery::to_words(make_tal<short_tal_capacity>(b), wb);
            const std::string where = a.get_str() + ", " + b.get_str() + " mod " + m.get_str();
            const std::string square = reference_product(a, a, m, N).get_str();
            const std::string product = reference_product(a, b, m, N).get_str();

            word x[N], y[N], out[N];
            // square works in place, so it gets a copy and wa stays available for the calls below.
            for (int j = 0; j < N; ++j) x[j] = wa[j];
            montgomery_adx::square<N>(x, md.m, md.negated, md.m_inverse);
            ASSERT_EQ(value_of(x).get_str(), square) << N << " words, square " << where;

            montgomery_adx::multiply<N>(out, wa, wb, md.m, md.negated, md.m_inverse);
            ASSERT_EQ(value_of(out).get_str(), product) << N << " words, product " << where;
            // The result in place of either operand.
            for (int j = 0; j < N; ++j) x[j] = wa[j], y[j] = wb[j];
            montgomery_adx::multiply<N>(x, x, y, md.m, md.negated, md.m_inverse);
            ASSERT_EQ(value_of(x).get_str(), product) << N << " words, product into a " << where;
            // The call before wrote its product into x, so a must be restored there. y still holds
            // b.
            for (int j = 0; j < N; ++j) x[j] = wa[j];
            montgomery_adx::multiply<N>(y, x, y, md.m, md.negated, md.m_inverse);
            ASSERT_EQ(value_of(y).get_str(), product) << N << " words, product into b " << where;

            // The library's entry points, which choose this code when the
            // processor has it, and the column code beside them.
            for (const bool adx : {false, true}) {
                // Sets the switch by hand: false forces the column code, true the straight-line
                // code, and both must give the same values.
                md.adx_rows = adx && carry_rows::processor_has_adx();
                for (int j = 0; j < N; ++j) x[j] = wa[j];
                montgomery::square(md, x);
                ASSERT_EQ(value_of(x).get_str(), square) << N << " words, montgomery::square " << where;
                montgomery::multiply(md, wa, wb, out);
                ASSERT_EQ(value_of(out).get_str(), product) << N << " words, montgomery::multiply " << where;
            }
        }
    }
}

// Expands to one call per word count, with the sequence from 0 shifted to start at first_words. A
// failed ASSERT returns from its own check_word_count, so the other counts still run.
template <int... Ns>
void check_word_counts(operand_source& source, std::integer_sequence<int, Ns...>)
{
    (check_word_count<Ns + montgomery_adx::first_words>(source), ...);
}

TEST(montgomery_adx, square_and_product_agree_with_gmp_at_every_word_count)
{
    // Without these instructions the processor would raise an illegal instruction fault, so the
    // test is skipped.
    if (!carry_rows::processor_has_adx()) GTEST_SKIP() << "no mulx/adcx/adox on this processor";
    operand_source source(8123);
    // The sequence has last - first + 1 members, so last_words itself is tested too.
    check_word_counts(source,
                      std::make_integer_sequence<int, montgomery_adx::last_words - montgomery_adx::first_words + 1>{});
}

}  // namespace

#endif
