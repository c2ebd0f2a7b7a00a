// Trial division of a number of several words by the 6542 primes below
// 65536 (a full pass with the root stop, as every term above 2^64 takes),
// beside GMP reducing the same number modulo each run's product with
// mpn_mod_1 and testing the run's primes on the remainder. The numbers are
// 64 w bits with no prime factor below 65536.

#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstddef>

#include "tal/prime_runs.h"
#include "tal/tal.h"

using namespace numbers;

namespace {

// An odd number of `words` words with no factor below 65536: 2^(64 w) - c
// for the smallest c that leaves none.
void make_operand(int words, mpz_t n)
{
    mpz_ui_pow_ui(n, 2, 64 * static_cast<unsigned long>(words));
    mpz_sub_ui(n, n, 1);
    for (;;) {
        bool clean = true;
        for (int j = 0; j < prime_table_size && clean; ++j) clean = !mpz_divisible_ui_p(n, prime_divisor_at(j).prime);
        if (clean) return;
        mpz_sub_ui(n, n, 2);
    }
}

void BM_tal_trial_division(benchmark::State& state)
{
    mpz_t n;
    mpz_init(n);
    make_operand(static_cast<int>(state.range(0)), n);
    short_tal a;
    std::size_t count = 0;
    mpz_export(a.words + 1, &count, -1, sizeof(limb), 0, 0, n);
    a.words[0] = static_cast<limb>(2 * count);
    for (auto _ : state) {
        short_tal c = a;
        factor_list list;
        benchmark::DoNotOptimize(tal_divide_out_primes(c, prime_range{0, prime_table_size, true}, list));
    }
    mpz_clear(n);
}

void BM_gmp_trial_division(benchmark::State& state)
{
    mpz_t n;
    mpz_init(n);
    make_operand(static_cast<int>(state.range(0)), n);
    const mp_limb_t* limbs = mpz_limbs_read(n);
    const mp_size_t size = mpz_size(n);
    for (auto _ : state) {
        unsigned hits = 0;
        for (const prime_run& run : prime_runs) {
            const mp_limb_t r = mpn_mod_1(limbs, size, run.product);
            for (int j = run.first; j < run.first + run.count; ++j) hits += r % prime_divisor_at(j).prime == 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    mpz_clear(n);
}

}  // namespace

BENCHMARK(BM_tal_trial_division)->DenseRange(2, 16, 1);
BENCHMARK(BM_gmp_trial_division)->DenseRange(2, 16, 1);
