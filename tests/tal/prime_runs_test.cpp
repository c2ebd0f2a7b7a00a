// Trial division of numbers of several words by the primes of the table,
// against GMP: the primes that divide, their exponents, the rest and the root
// stop, over the whole table and over parts of it.

#include "tal/prime_runs.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "tests/tal/gmp_reference.h"

using namespace numbers;

namespace {

using gmp_reference::make_tal;
using gmp_reference::to_mpz;

// What the pass must find: the table primes dividing n with their exponents,
// the rest, and whether it stops at the root (some table prime's square
// exceeds what is left once the primes up to it are divided out).
struct expected_pass {
    std::map<unsigned long, unsigned> primes;
    mpz_class rest;
    bool passes_root = false;
};

expected_pass reference_pass(const mpz_class& n, const prime_range& range)
{
    const bool root_stop = range.root_stop;
    expected_pass e;
    e.rest = n;
    for (int j = range.begin; j < range.end; ++j) {
        const unsigned long p = prime_divisor_at(j).prime;
        while (mpz_divisible_ui_p(e.rest.get_mpz_t(), p)) {
            e.rest /= p;
            ++e.primes[p];
        }
        if (root_stop && mpz_class(p) * p > e.rest) {
            e.passes_root = true;
            break;
        }
    }
    return e;
}

// A table index: often in the first runs (many primes to a run), near the
// table's end, or at a run boundary, where the passes change runs.
int table_index(std::mt19937_64& random)
{
    switch (random() % 4) {
        case 0: return static_cast<int>(random() % 64);
        case 1: return prime_table_size - 1 - static_cast<int>(random() % 24);
        case 2: {
            const prime_run& run = prime_runs[random() % prime_run_count];
            return run.first + (random() % 2 == 0 ? 0 : run.count - 1);
        }
        default: return static_cast<int>(random() % prime_table_size);
    }
}

// Random numbers of 2 to 30 limbs: a product of table primes (none, one
// high power, or a few in every region of the table) times a rest of no,
// one or two primes above the table or a random odd number. The pass with
// and without the root stop finds what GMP finds, and leaves the rest.
TEST(PrimeRuns, DivideOutPrimesAgreesWithGmp)
{
    std::mt19937_64 random(23);
    gmp_randclass gmp_random(gmp_randinit_default);
    gmp_random.seed(23);
    const auto large_prime = [&](int bits) {
        mpz_class q = gmp_random.get_z_bits(bits) + 65537;
        mpz_nextprime(q.get_mpz_t(), q.get_mpz_t());
        return q;
    };
    int tested = 0, stopped = 0, several_words = 0;
    while (tested < 3000) {
        const int limbs = 2 + static_cast<int>(random() % (short_tal_capacity - 1));
        mpz_class n = 1;
        switch (random() % 4) {
            case 0: break;
            case 1: n = large_prime(17 + static_cast<int>(random() % 40)); break;
            case 2: n = large_prime(17 + static_cast<int>(random() % 30)) * large_prime(17); break;
            default: n = gmp_random.get_z_bits(limb_bits * limbs - 20) | 1; break;
        }
        const int small = static_cast<int>(random() % 8);
        for (int i = 0; i < small && mpz_sizeinbase(n.get_mpz_t(), 2) < static_cast<std::size_t>(limb_bits * limbs);
             ++i) {
            mpz_class power;
            mpz_ui_pow_ui(power.get_mpz_t(), prime_divisor_at(table_index(random)).prime, 1 + random() % 3);
            n *= power;
        }
        if (random() % 8 == 0) n <<= static_cast<int>(random() % 70);
        if (n < 2 || gmp_reference::limbs_needed(n) > short_tal_capacity) continue;
        ++tested;
        if (gmp_reference::limbs_needed(n) > 4) ++several_words;
        // The whole table with and without the root stop, and a part of it
        // that begins and ends anywhere (a run's middle, the first primes).
        int begin = table_index(random), end = table_index(random);
        if (begin > end) std::swap(begin, end);
        if (random() % 4 == 0) begin = 0;
        for (const prime_range range : {prime_range{0, prime_table_size, false}, prime_range{0, prime_table_size, true},
                                        prime_range{begin, end, false}}) {
            const bool root_stop = range.root_stop;
            const expected_pass e = reference_pass(n, range);
            short_tal a = make_tal<short_tal_capacity>(n);
            factor_list list;
            const bool passed_root = tal_divide_out_primes(a, range, list);
            const std::string where = n.get_str() + (root_stop ? " (root stop)" : "") + " from " +
                                      std::to_string(range.begin) + " to " + std::to_string(range.end);
            if (root_stop) {
                ASSERT_EQ(passed_root, e.passes_root) << where;
                stopped += passed_root ? 1 : 0;
            } else {
                EXPECT_FALSE(passed_root) << where;
            }
            EXPECT_EQ(to_mpz(a).get_str(), e.rest.get_str()) << where;
            ASSERT_EQ(list.count, static_cast<int>(e.primes.size())) << where;
            int i = 0;
            for (const auto& [p, exponent] : e.primes) {
                EXPECT_EQ(to_mpz(list.factor[i]).get_ui(), p) << where;
                EXPECT_EQ(list.exponent[i], exponent) << where << ", prime " << p;
                ++i;
            }
        }
    }
    EXPECT_GT(stopped, 0);
    EXPECT_GT(several_words, tested / 2);
}

}  // namespace
