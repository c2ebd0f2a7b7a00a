// Numbers below 2^64 on machine words: their decimal text and their
// factorizations, sums and products, against GMP and std::to_string.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "tal/conversions.h"
#include "tal/double_word_factorization.h"
#include "tal/prime_table.h"
#include "tal/word_decimal.h"
#include "tal/word_factorization.h"
#include "tests/tal/gmp_reference.h"

using namespace numbers;

namespace {

// The digits go into a local buffer without relying on a terminating zero: the value returned by
// the append call tells the string constructor where the text stops.
std::string word_text(std::uint64_t v)
{
    char text[word_max_digits];
    return std::string(text, append_word_digits(v, text));
}

std::string double_word_text(word_product v)
{
    char text[double_word_max_digits];
    return std::string(text, append_double_word_digits(v, text));
}

// Splits the value into two 64-bit halves that GMP can take, so it relies on unsigned long holding
// 64 bits. 2^64 + 5 becomes high 1 and low 5, then (1 << 64) + 5.
mpz_class to_mpz(word_product v)
{
    mpz_class high = static_cast<unsigned long>(v >> 64), low = static_cast<unsigned long>(v);
    return (high << 64) + low;
}

// Powers of ten and their neighbours, where the digit count changes, and
// random values of every bit width.
TEST(WordDecimal, DigitsOfEveryLength)
{
    // Starting at 1 makes the first p - 1 equal to 0, which must print as one digit, not as an
    // empty text.
    std::uint64_t p = 1;
    for (int digits = 1; digits <= 20; ++digits) {
        for (std::uint64_t v : {p - 1, p, p + 1}) {
            EXPECT_EQ(word_text(v), std::to_string(v));
            EXPECT_EQ(word_digit_count(v), static_cast<int>(std::to_string(v).size())) << v;
        }
        // The last round works on 10^19, which still fits in 64 bits; one more multiplication
        // would give 10^20 and wrap.
        if (digits < 20) p *= 10;
    }
    EXPECT_EQ(word_text(~std::uint64_t{0}), "18446744073709551615");
    std::mt19937_64 random(3);
    for (int round = 0; round < 20000; ++round) {
        // The shift of 0 to 63 spreads the values over short and long texts; unshifted draws would
        // nearly always have 19 or 20 digits.
        const std::uint64_t v = random() >> (random() % 64);
        ASSERT_EQ(word_text(v), std::to_string(v));
        const word_product w = (word_product{random() >> (random() % 64)} << 64) | random();
        ASSERT_EQ(double_word_text(w), to_mpz(w).get_str());
    }
    char text[8];
    // The digits are laid down to end at text + 8 and the start is returned, so six places begin
    // at text + 2. The width pads 42 with four zeros.
    EXPECT_EQ(std::string(put_padded_word_digits(42, text + 8, 6), text + 8), "000042");
}

// Random products of table primes and one larger prime, divided out by the
// table and by the larger one as a stored factor: the entries, sigma and the
// product agree with GMP, and the cofactor ends at 1.
TEST(WordFactorization, RandomProductsAgainstGmp)
{
    std::mt19937_64 random(5);
    gmp_randclass gmp_random(gmp_randinit_default);
    gmp_random.seed(5);
    int tested = 0;
    while (tested < 3000) {
        // The map merges a prime drawn twice by adding its exponents, and iterates in ascending
        // order, the order expected of the sorted entries below.
        std::map<unsigned long, unsigned> factors;
        mpz_class n = 1;
        const int small = static_cast<int>(random() % 6);
        for (int i = 0; i < small; ++i)
            factors[prime_divisor_at(static_cast<int>(random() % prime_table_size)).prime] += 1 + random() % 3;
        // The offset and the strictly greater next prime put this factor above 65537, so it can't
        // coincide with a table prime and its exponent stays 1.
        mpz_class large = gmp_random.get_z_bits(17 + random() % 30) + 65537;
        mpz_nextprime(large.get_mpz_t(), large.get_mpz_t());
        factors[large.get_ui()] += 1;
        for (const auto& [f, e] : factors) {
            mpz_class pe;
            mpz_ui_pow_ui(pe.get_mpz_t(), f, e);
            n *= pe;
        }
        // Terms over 64 bits would be cut by get_ui, so they are redrawn; they are skipped before
        // the count, which keeps 3000 real checks.
        if (mpz_sizeinbase(n.get_mpz_t(), 2) > 64) continue;
        ++tested;
        word_factorization w;
        w.cofactor = n.get_ui();
        // With the last field false the pass has no early stop to report, so the result is false
        // even though the table primes have been divided out.
        EXPECT_FALSE(word_divide_out_primes(w, prime_range{0, prime_table_size, false}));
        ASSERT_TRUE(word_divide_out_factor(w, large.get_ui()));
        // The large prime occurs once, so a second attempt must find nothing and report that.
        EXPECT_FALSE(word_divide_out_factor(w, large.get_ui()));
        ASSERT_EQ(w.cofactor, 1u);
        sort_word_factors(w);
        std::string expected;
        mpz_class sigma = 1;
        int i = 0;
        for (const auto& [f, e] : factors) {
            // Guards the indexed reads below; together with the equality after the loop it rules
            // out both missing and surplus entries.
            ASSERT_LT(i, w.count);
            EXPECT_EQ(w.factor[i], f);
            EXPECT_EQ(w.exponent[i], e);
            ++i;
            mpz_class sum = 0, power = 1;
            // Adds 1 + f + ... + f^e, and sigma is the product of these sums. For 2^3 the sum is 1
            // + 2 + 4 + 8 = 15.
            for (unsigned k = 0; k <= e; ++k, power *= f) sum += power;
            sigma *= sum;
            if (!expected.empty()) expected += " * ";
            expected += std::to_string(f);
            if (e != 1) {
                expected += '^';
                expected += std::to_string(e);
            }
        }
        EXPECT_EQ(i, w.count);
        // Sigma is larger than n and may pass 64 bits, hence the double-width result. The product
        // multiplied back from the entries must give n again.
        const word_sums sums = word_divisor_sum(w);
        EXPECT_EQ(to_mpz(sums.sigma).get_str(), sigma.get_str());
        EXPECT_EQ(to_mpz(sums.product).get_str(), n.get_str());
        char text[word_factor_text_room];
        EXPECT_EQ(std::string(text, put_word_factors(w, text)), expected);
        tal t;
        word_product_to_tal(sums.sigma, t);
        EXPECT_EQ(gmp_reference::to_mpz(t).get_str(), sigma.get_str());
        EXPECT_EQ(to_mpz(tal_to_word_product(t)).get_str(), sigma.get_str());
    }
}

// The root stop: a prime rest is left as the cofactor or found as a table
// prime; a rest beyond the table's reach is reported unresolved.
TEST(WordFactorization, RootStop)
{
    struct root_case {
        std::uint64_t n;
        // Expected return value of the pass; when false, the text is not looked at.
        bool passed_root;
        const char* text;  // after the rest is entered
    };
    // For 2 * 1000003 the rest 1000003 survives until 1009, whose square 1018081 exceeds it, so it
    // is prime. 65521^2 is 4293001441: both 65537 * 65539 and the prime 4294967311 are larger, so
    // the table can't settle them and the pass must answer false alike for composite and prime.
    const root_case cases[] = {
        {7, true, "7"},
        {2 * 3 * 65521ull, true, "2 * 3 * 65521"},
        {65521ull * 65521ull, true, "65521^2"},
        {65537ull * 65539ull, false, ""},
        {1000003ull * 2, true, "2 * 1000003"},
        {4294967311ull * 2, false, ""},
        {1024, true, "2^10"},
    };
    for (const root_case& c : cases) {
        word_factorization w;
        w.cofactor = c.n;
        EXPECT_EQ(word_divide_out_primes(w, prime_range{0, prime_table_size, true}), c.passed_root) << c.n;
        if (!c.passed_root) continue;
        // Enters the rest before sorting and printing. When nothing is left over, as with 1024, no
        // extra entry may appear in the text.
        word_add_cofactor(w);
        sort_word_factors(w);
        char text[word_factor_text_room];
        EXPECT_EQ(std::string(text, put_word_factors(w, text)), c.text) << c.n;
    }
}

// The root stop on random terms: table primes (often the last ones, or the
// largest prime, whose square the pass compares with) times a rest of no,
// one or two primes above the table. The pass stops at the root exactly
// when some table prime's square exceeds the cofactor left once the primes
// up to it are divided out; then the entries with the rest are the whole
// factorization.
TEST(WordFactorization, RootStopAgainstGmp)
{
    std::mt19937_64 random(11);
    gmp_randclass gmp_random(gmp_randinit_default);
    gmp_random.seed(11);
    const auto large_prime = [&](int bits) {
        mpz_class q = gmp_random.get_z_bits(bits) + 65537;
        mpz_nextprime(q.get_mpz_t(), q.get_mpz_t());
        return q;
    };
    int tested = 0, stopped = 0;
    while (tested < 2000) {
        std::map<unsigned long, unsigned> factors;
        const int small = static_cast<int>(random() % 4);
        for (int i = 0; i < small; ++i) {
            // Half of the draws take one of the last twenty table primes, so that the end of the
            // table, where the stop is decided last, is hit often.
            const int index = random() % 2 == 0 ? prime_table_size - 1 - static_cast<int>(random() % 20)
                                                : static_cast<int>(random() % prime_table_size);
            factors[prime_divisor_at(index).prime] += 1 + random() % 2;
        }
        mpz_class rest = 1;
        // The four cases give no rest, a prime below 65521^2 that the table can settle, a prime
        // that is mostly beyond that square, and a product of two primes above 65537, which
        // exceeds it for certain.
        switch (random() % 4) {
            case 0: break;
            case 1: rest = large_prime(17 + static_cast<int>(random() % 15)); break;
            case 2: rest = large_prime(33 + static_cast<int>(random() % 20)); break;
            default: rest = large_prime(17) * large_prime(17 + static_cast<int>(random() % 10)); break;
        }
        mpz_class n = rest;
        for (const auto& [f, e] : factors) {
            mpz_class pe;
            mpz_ui_pow_ui(pe.get_mpz_t(), f, e);
            n *= pe;
        }
        // A draw without factors and without a rest gives 1, which has nothing to factor.
        if (n == 1 || mpz_sizeinbase(n.get_mpz_t(), 2) > 64) continue;
        ++tested;
        // Recomputes the expected outcome in GMP. The comparison comes after the division: for
        // 65521^2 the last prime's square merely equals the term, but once divided out the
        // cofactor is 1 and the stop is reached.
        mpz_class c = n;
        bool passes_root = false;
        for (int j = 0; j < prime_table_size && !passes_root; ++j) {
            const unsigned long p = prime_divisor_at(j).prime;
            while (mpz_divisible_ui_p(c.get_mpz_t(), p)) c /= p;
            passes_root = mpz_class(p) * p > c;
        }
        word_factorization w;
        w.cofactor = n.get_ui();
        ASSERT_EQ(word_divide_out_primes(w, prime_range{0, prime_table_size, true}), passes_root) << n.get_str();
        if (!passes_root) continue;
        ++stopped;
        // A rest that got past the root check is prime, since a product of two primes above the
        // table would have exceeded the last square. It is above the table primes too, so it gets
        // a new key with exponent 1.
        if (rest != 1) factors[rest.get_ui()] += 1;
        word_add_cofactor(w);
        sort_word_factors(w);
        std::string expected;
        for (const auto& [f, e] : factors) {
            if (!expected.empty()) expected += " * ";
            expected += std::to_string(f);
            if (e != 1) expected += '^' + std::to_string(e);
        }
        char text[word_factor_text_room];
        EXPECT_EQ(std::string(text, put_word_factors(w, text)), expected) << n.get_str();
    }
    // Both outcomes must have occurred, otherwise the comparison with the expected stop would have
    // exercised one side alone.
    EXPECT_GT(stopped, 0);
    EXPECT_LT(stopped, tested);
}

// Shifts in the words from index 2 down to 0, so index 0 is the least significant: words 5, 1, 0
// give 2^64 + 5.
mpz_class triple_to_mpz(const triple_word& t)
{
    mpz_class v = 0;
    for (int i = 2; i >= 0; --i) v = (v << 64) + mpz_class(static_cast<unsigned long>(t.w[i]));
    return v;
}

// Inverse of to_mpz for values from 0 to 2^128 - 1; higher bits would be lost in get_ui, so
// callers check the size first.
word_product from_mpz(const mpz_class& v)
{
    const mpz_class high = v >> 64, low = v - (high << 64);
    return (word_product{high.get_ui()} << 64) | low.get_ui();
}

// Random products below 2^128 of small primes, table primes and one or two
// larger ones (stored), with high powers near 2^128: entries, sigma (up to
// three words) and text against GMP.
TEST(DoubleWordFactorization, RandomProductsAgainstGmp)
{
    std::mt19937_64 random(9);
    gmp_randclass gmp_random(gmp_randinit_default);
    gmp_random.seed(9);
    int tested = 0;
    while (tested < 3000) {
        // Keys are GMP integers because the larger primes drawn here can exceed 64 bits.
        std::map<mpz_class, unsigned> factors;
        std::vector<mpz_class> stored;
        const int small = static_cast<int>(random() % 8);
        for (int i = 0; i < small; ++i) factors[prime_table[random() % 54]] += 1 + static_cast<unsigned>(random() % 6);
        // 3^80 still fits in 128 bits but 3^81 does not, so draws that end up with more threes are
        // discarded by the size check below.
        if (random() % 5 == 0) factors[3] += 70 + static_cast<unsigned>(random() % 11);  // 3^80 is near 2^127
        const int large = static_cast<int>(random() % 3);
        for (int i = 0; i < large; ++i) {
            // The result is above 257 and so outside the first 54 primes, which end at 251. Two
            // draws may coincide; their exponents then add up.
            mpz_class p = gmp_random.get_z_bits(9 + random() % 70) + 257;
            mpz_nextprime(p.get_mpz_t(), p.get_mpz_t());
            factors[p] += 1 + static_cast<unsigned>(random() % 2);
        }
        mpz_class n = 1, sigma = 1;
        std::string expected;
        for (const auto& [f, e] : factors) {
            mpz_class pe, sum = 0, power = 1;
            mpz_pow_ui(pe.get_mpz_t(), f.get_mpz_t(), e);
            n *= pe;
            for (unsigned k = 0; k <= e; ++k, power *= f) sum += power;
            sigma *= sum;
            // A stored prime is listed once whatever its exponent, so one call per prime must
            // remove its full power for the cofactor to reach 1.
            if (f > 256) stored.push_back(f);
            if (!expected.empty()) expected += " * ";
            expected += f.get_str();
            if (e != 1) {
                expected += '^';
                expected += std::to_string(e);
            }
        }
        if (n < 2 || mpz_sizeinbase(n.get_mpz_t(), 2) > 128) continue;
        ++tested;
        double_word_factorization w;
        w.cofactor = from_mpz(n);
        // Tries just the 54 primes below 256; larger ones, even those within the table's range,
        // are left for the stored factors.
        double_word_divide_out_primes(w, 54);
        for (const mpz_class& f : stored) ASSERT_TRUE(double_word_divide_out_factor(w, from_mpz(f))) << n.get_str();
        ASSERT_TRUE(w.cofactor == 1) << n.get_str();
        sort_double_word_factors(w);
        char text[double_word_factor_text_room];
        EXPECT_EQ(std::string(text, put_double_word_factors(w, text)), expected);
        triple_word s{};
        bool product_is_n = false;
        // The sum is checked against the n passed in: the flag reports whether the entries
        // multiply back to it.
        ASSERT_TRUE(double_word_divisor_sum(w, from_mpz(n), s, product_is_n)) << n.get_str();
        EXPECT_TRUE(product_is_n);
        EXPECT_EQ(triple_to_mpz(s).get_str(), sigma.get_str()) << n.get_str();
        tal t;
        triple_word_to_tal(s, t);
        EXPECT_EQ(gmp_reference::to_mpz(t).get_str(), sigma.get_str());
        // With a wrong n the call must either fail or clear the flag. It runs last because it is
        // handed s again, after the sum in it has been compared.
        EXPECT_FALSE(double_word_divisor_sum(w, from_mpz(n) + 1, s, product_is_n) && product_is_n);
    }
}

}  // namespace
