#include "tal/divisor_sum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/tal/gmp_reference.h"
#include "tests/tal/slot_fixtures.h"

using namespace numbers;

namespace {

using gmp_reference::is_normal;
using gmp_reference::make_tal;
using gmp_reference::to_mpz;

// The prime factorization of a number, as GMP integers.
using factorization = std::map<mpz_class, unsigned>;

mpz_class product_of(const factorization& f)
{
    mpz_class n = 1, power;
    for (const auto& [p, e] : f) {
        mpz_pow_ui(power.get_mpz_t(), p.get_mpz_t(), e);
        n *= power;
    }
    return n;
}

// sigma as the product of (p^(e+1) - 1) / (p - 1): another formula than the
// library's running sums.
mpz_class sigma_of(const factorization& f)
{
    mpz_class sigma = 1, power;
    for (const auto& [p, e] : f) {
        mpz_pow_ui(power.get_mpz_t(), p.get_mpz_t(), e + 1);
        sigma *= (power - 1) / (p - 1);
    }
    return sigma;
}

factor_list list_of(const factorization& f)
{
    factor_list list;
    for (const auto& [p, e] : f) {
        gmp_reference::from_mpz(p, list.factor[list.count]);
        list.exponent[list.count++] = static_cast<std::uint16_t>(e);
    }
    return list;
}

std::string text_of(const factorization& f)
{
    std::string text;
    for (const auto& [p, e] : f) text += p.get_str() + "^" + std::to_string(e) + " ";
    return text;
}

// Both routines on one factorization, against GMP; the successor also in
// place, as the expansion computes it.
void expect_sums(const factorization& f)
{
    const factor_list list = list_of(f);
    const mpz_class n = product_of(f), sigma = sigma_of(f);
    tal got;
    tal_divisor_sum(list, got);
    ASSERT_TRUE(is_normal(got)) << text_of(f);
    ASSERT_EQ(to_mpz(got).get_str(), sigma.get_str()) << text_of(f);
    tal term = make_tal(n);
    tal_aliquot_sum(list, term, term);
    ASSERT_TRUE(is_normal(term)) << text_of(f);
    ASSERT_EQ(to_mpz(term).get_str(), mpz_class(sigma - n).get_str()) << text_of(f);
}

mpz_class next_prime(const mpz_class& z)
{
    mpz_class p;
    mpz_nextprime(p.get_mpz_t(), z.get_mpz_t());
    return p;
}

TEST(divisor_sum, known_cases)
{
    const mpz_class two = 2;
    const mpz_class mersenne_127 = (mpz_class(1) << 127) - 1;
    factorization first_primes;
    for (mpz_class p = 2; static_cast<int>(first_primes.size()) < factor_list_capacity; p = next_prime(p))
        first_primes[p] = 1;
    ASSERT_LT(mpz_sizeinbase(product_of(first_primes).get_mpz_t(), 2), static_cast<std::size_t>(short_tal_bits) + 1);
    const factorization cases[] = {
        {},                                       // 1: sigma 1, successor 0
        {{2, 2}, {3, 1}, {23, 1}},                // 276 -> 396
        {{2, 2}, {7, 1}},                         // 28, perfect
        {{2, 126}, {mersenne_127, 1}},            // a perfect number of 253 bits
        {{2, 1023}},                              // sigma 2^1024 - 1
        {{2, 1022}, {3, 1}},                      // the largest of its form below 2^1024
        {{65521, 64}},                            // a prime power of almost 1024 bits
        {{next_prime(mpz_class(1) << 1023), 1}},  // a prime: successor 1
        {{2, 3}, {3, 0}, {5, 1}},                 // an exponent 0 contributes 1
        first_primes,                             // the most distinct primes below 2^1024
    };
    for (const factorization& f : cases) expect_sums(f);
}

// Random factorizations of up to 2^1024: small and large primes, high and
// low exponents.
TEST(divisor_sum, random_factorizations_against_gmp)
{
    std::mt19937 engine(20240903u);
    gmp_randclass random(gmp_randinit_default);
    random.seed(20240903u);
    int tested = 0;
    for (int round = 0; round < 600; ++round) {
        factorization f;
        const int primes = std::uniform_int_distribution<int>(1, 12)(engine);
        for (int i = 0; i < primes; ++i) {
            const int most_bits = std::max(2, (short_tal_bits - 100) / primes);
            const auto bits = static_cast<unsigned long>(std::uniform_int_distribution<int>(2, most_bits)(engine));
            const mpz_class p = next_prime(random.get_z_bits(bits));
            f[p] += static_cast<unsigned>(std::uniform_int_distribution<int>(1, bits < 20 ? 30 : 2)(engine));
        }
        if (mpz_sizeinbase(product_of(f).get_mpz_t(), 2) > static_cast<std::size_t>(short_tal_bits)) continue;
        expect_sums(f);
        ++tested;
    }
    EXPECT_GT(tested, 400);
}

}  // namespace
