// The probable-prime tests on a 480-bit prime (the largest cofactor a term
// of the old range can leave) and on a 1024-bit one (the largest a term can
// have), beside GMP on the same numbers. Pairs are named
// BM_tal_<what>/<bits> and BM_gmp_<what>/<bits> so their ratio reads off
// directly.

#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstddef>

#include "tal/primality.h"
#include "tal/tal.h"

using namespace numbers;

namespace {

// nextprime(2^479 + random(2^479)) after setrand(1) in PARI/GP: 480 bits.
constexpr const char* prime_480 =
    "3082620846030504099939924296658821616447489420113913101870692310875397026792133447898059141690886314128869575664"
    "288803976026694675872682955834997";
// nextprime(2^1023 + random(2^1023)) after setrand(1): 1024 bits.
constexpr const char* prime_1024 =
    "9456086652879959387063540776307117043884955533802190733060612975772430340495607826152935321283873153692613303898"
    "6266716256901024027856918138160732235550118158468680250258288606520101509584264746144439056028497256312179440056"
    "095662991522294246613393356090629433633576256846421601738619673296297597487509735667";

struct operands {
    mpz_t n, n_minus_1, base13, base, result;
    short_tal tn, tn_minus_1, tbase;

    explicit operands(const char* prime)
    {
        mpz_inits(n, n_minus_1, base13, base, result, nullptr);
        mpz_set_str(n, prime, 10);
        mpz_sub_ui(n_minus_1, n, 1);
        mpz_set_ui(base13, 13);
        // A residue of full size for the general modular power.
        mpz_fdiv_q_ui(base, n, 3);
        to_tal(n, tn);
        to_tal(n_minus_1, tn_minus_1);
        to_tal(base, tbase);
    }
    ~operands() { mpz_clears(n, n_minus_1, base13, base, result, nullptr); }
    operands(const operands&) = delete;
    operands& operator=(const operands&) = delete;

    static void to_tal(const mpz_t z, short_tal& t)
    {
        std::size_t count = 0;
        mpz_export(t.words + 1, &count, -1, sizeof(limb), 0, 0, z);
        t.words[0] = static_cast<limb>(2 * count);
    }
};

void BM_tal_primtest(benchmark::State& state, const char* prime)
{
    const operands o(prime);
    for (auto _ : state) benchmark::DoNotOptimize(primtest(o.tn));
}

// The same Fermat test by GMP: 13^(n-1) mod n.
void BM_gmp_primtest(benchmark::State& state, const char* prime)
{
    operands o(prime);
    for (auto _ : state) {
        mpz_powm(o.result, o.base13, o.n_minus_1, o.n);
        benchmark::DoNotOptimize(mpz_cmp_ui(o.result, 1));
    }
}

void BM_tal_strong_prime_test(benchmark::State& state, const char* prime)
{
    const operands o(prime);
    for (auto _ : state) benchmark::DoNotOptimize(strong_prime_test(o.tn));
}

// GMP's own test with reps = 1: trial division and Baillie-PSW, nothing more.
void BM_gmp_strong_prime_test(benchmark::State& state, const char* prime)
{
    operands o(prime);
    for (auto _ : state) benchmark::DoNotOptimize(mpz_probab_prime_p(o.n, 1));
}

void BM_tal_powmod(benchmark::State& state, const char* prime)
{
    const operands o(prime);
    tal r;
    for (auto _ : state) {
        tal_powmod(o.tbase, o.tn_minus_1, o.tn, r);
        benchmark::DoNotOptimize(r.words[1]);
    }
}

void BM_gmp_powmod(benchmark::State& state, const char* prime)
{
    operands o(prime);
    for (auto _ : state) {
        mpz_powm(o.result, o.base, o.n_minus_1, o.n);
        benchmark::DoNotOptimize(o.result->_mp_d[0]);
    }
}

#define BENCHMARK_BOTH_SIZES(f)                                                                                        \
    BENCHMARK_CAPTURE(f, 480, prime_480);                                                                              \
    BENCHMARK_CAPTURE(f, 1024, prime_1024)

BENCHMARK_BOTH_SIZES(BM_tal_primtest);
BENCHMARK_BOTH_SIZES(BM_gmp_primtest);
BENCHMARK_BOTH_SIZES(BM_tal_strong_prime_test);
BENCHMARK_BOTH_SIZES(BM_gmp_strong_prime_test);
BENCHMARK_BOTH_SIZES(BM_tal_powmod);
BENCHMARK_BOTH_SIZES(BM_gmp_powmod);

}  // namespace
