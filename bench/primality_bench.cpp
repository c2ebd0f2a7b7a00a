// The probable-prime tests on a 480-bit prime (the largest cofactor a term
// can leave), beside GMP on the same number. Pairs are named
// BM_tal_<what> / BM_gmp_<what> so their ratio reads off directly.

#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstddef>

#include "tal/primality.h"
#include "tal/tal.h"

namespace {

// nextprime(2^479 + random(2^479)) after setrand(1) in PARI/GP: 480 bits.
constexpr const char* prime_480 =
    "3082620846030504099939924296658821616447489420113913101870692310875397026792133447898059141690886314128869575664"
    "288803976026694675872682955834997";

struct operands {
    mpz_t n, n_minus_1, base13, base, result;
    short_tal tn, tn_minus_1, tbase;

    operands() {
        mpz_inits(n, n_minus_1, base13, base, result, nullptr);
        mpz_set_str(n, prime_480, 10);
        mpz_sub_ui(n_minus_1, n, 1);
        mpz_set_ui(base13, 13);
        // A residue of full size for the general modular power.
        mpz_set_str(base, prime_480, 10);
        mpz_fdiv_q_ui(base, base, 3);
        to_tal(n, tn);
        to_tal(n_minus_1, tn_minus_1);
        to_tal(base, tbase);
    }
    ~operands() { mpz_clears(n, n_minus_1, base13, base, result, nullptr); }

    static void to_tal(const mpz_t z, short_tal& t) {
        std::size_t count = 0;
        mpz_export(t.words + 1, &count, -1, sizeof(limb), 0, 0, z);
        t.words[0] = static_cast<limb>(2 * count);
    }
};

const operands& ops() {
    static const operands o;
    return o;
}

void BM_tal_primtest_480(benchmark::State& state) {
    const operands& o = ops();
    for (auto _ : state) benchmark::DoNotOptimize(primtest(o.tn));
}
BENCHMARK(BM_tal_primtest_480);

// The same Fermat test by GMP: 13^(n-1) mod n.
void BM_gmp_primtest_480(benchmark::State& state) {
    operands o;
    for (auto _ : state) {
        mpz_powm(o.result, o.base13, o.n_minus_1, o.n);
        benchmark::DoNotOptimize(mpz_cmp_ui(o.result, 1));
    }
}
BENCHMARK(BM_gmp_primtest_480);

void BM_tal_strong_prime_test_480(benchmark::State& state) {
    const operands& o = ops();
    for (auto _ : state) benchmark::DoNotOptimize(strong_prime_test(o.tn));
}
BENCHMARK(BM_tal_strong_prime_test_480);

// GMP's own test with reps = 1: trial division and Baillie-PSW, nothing more.
void BM_gmp_strong_prime_test_480(benchmark::State& state) {
    operands o;
    for (auto _ : state) benchmark::DoNotOptimize(mpz_probab_prime_p(o.n, 1));
}
BENCHMARK(BM_gmp_strong_prime_test_480);

void BM_tal_powmod_480(benchmark::State& state) {
    const operands& o = ops();
    tal r;
    for (auto _ : state) {
        tal_powmod(o.tbase, o.tn_minus_1, o.tn, r);
        benchmark::DoNotOptimize(r.words[1]);
    }
}
BENCHMARK(BM_tal_powmod_480);

void BM_gmp_powmod_480(benchmark::State& state) {
    operands o;
    for (auto _ : state) {
        mpz_powm(o.result, o.base, o.n_minus_1, o.n);
        benchmark::DoNotOptimize(o.result->_mp_d[0]);
    }
}
BENCHMARK(BM_gmp_powmod_480);

}  // namespace
