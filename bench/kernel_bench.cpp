// The kernel beside GMP: each BM_tal_<op> has a BM_gmp_<op> twin working on
// the same values, so the ratio of the two times reads off directly.

#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tal/conversions.h"
#include "tal/primality.h"
#include "tal/tal.h"

using namespace numbers;

namespace {

constexpr std::uint32_t seed = 4711;
// Distinct operands per benchmark, cycled, so that no single value's
// accidents (a short quotient, a lucky branch) decide the time.
constexpr int operand_count = 64;

struct operand {
    tal t;
    mpz_t z;
};

// Random numbers of exactly k limbs, each as a tal and as an mpz.
class operand_set {
public:
    operand_set(int k, std::uint32_t salt) : values_(operand_count)
    {
        std::mt19937 engine(seed + salt);
        for (auto& v : values_) {
            v.t.words[0] = static_cast<limb>(2 * k);
            for (int i = 1; i <= k; ++i) v.t.words[i] = static_cast<limb>(engine());
            if (v.t.words[k] == 0) v.t.words[k] = 1;
            mpz_init(v.z);
            mpz_import(v.z, static_cast<std::size_t>(k), -1, sizeof(limb), 0, 0, v.t.words + 1);
        }
    }
    ~operand_set()
    {
        for (auto& v : values_) mpz_clear(v.z);
    }
    operand_set(const operand_set&) = delete;
    operand_set& operator=(const operand_set&) = delete;

    const operand& operator[](std::size_t i) const { return values_[i % operand_count]; }

private:
    std::vector<operand> values_;
};

class scratch_mpz {
public:
    scratch_mpz() { mpz_init2(z, 2 * tal_capacity * limb_bits); }
    ~scratch_mpz() { mpz_clear(z); }
    scratch_mpz(const scratch_mpz&) = delete;
    scratch_mpz& operator=(const scratch_mpz&) = delete;
    mpz_t z;
};

// Odd divisors below 65536 as trial division meets them.
const std::vector<limb>& small_divisors()
{
    static const std::vector<limb> divisors = [] {
        std::vector<limb> d;
        std::mt19937 engine(seed);
        for (int i = 0; i < operand_count; ++i) d.push_back(static_cast<limb>(engine() | 0x8001u));
        return d;
    }();
    return divisors;
}

void BM_tal_mul_30x30(benchmark::State& state)
{
    const operand_set a(30, 1), b(30, 2);
    tal c;
    std::size_t i = 0;
    for (auto _ : state) {
        tal_mul(a[i].t, b[i].t, c);
        benchmark::DoNotOptimize(c);
        ++i;
    }
}
BENCHMARK(BM_tal_mul_30x30);

void BM_gmp_mul_30x30(benchmark::State& state)
{
    const operand_set a(30, 1), b(30, 2);
    scratch_mpz c;
    std::size_t i = 0;
    for (auto _ : state) {
        mpz_mul(c.z, a[i].z, b[i].z);
        benchmark::DoNotOptimize(c.z);
        ++i;
    }
}
BENCHMARK(BM_gmp_mul_30x30);

void BM_tal_divmod_60by30(benchmark::State& state)
{
    const operand_set a(60, 3), b(30, 4);
    tal q, r;
    std::size_t i = 0;
    for (auto _ : state) {
        tal_divmod(a[i].t, b[i].t, q, r);
        benchmark::DoNotOptimize(q);
        benchmark::DoNotOptimize(r);
        ++i;
    }
}
BENCHMARK(BM_tal_divmod_60by30);

void BM_gmp_divmod_60by30(benchmark::State& state)
{
    const operand_set a(60, 3), b(30, 4);
    scratch_mpz q, r;
    std::size_t i = 0;
    for (auto _ : state) {
        mpz_tdiv_qr(q.z, r.z, a[i].z, b[i].z);
        benchmark::DoNotOptimize(q.z);
        benchmark::DoNotOptimize(r.z);
        ++i;
    }
}
BENCHMARK(BM_gmp_divmod_60by30);

void BM_tal_mod_small_30(benchmark::State& state)
{
    const operand_set a(30, 5);
    const auto& d = small_divisors();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tal_mod_small(a[i].t, d[i % d.size()]));
        ++i;
    }
}
BENCHMARK(BM_tal_mod_small_30);

void BM_gmp_mod_small_30(benchmark::State& state)
{
    const operand_set a(30, 5);
    const auto& d = small_divisors();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mpz_tdiv_ui(a[i].z, d[i % d.size()]));
        ++i;
    }
}
BENCHMARK(BM_gmp_mod_small_30);

// 30 limbs with the top limb 0x1A00 and up: 145 decimal digits.
tal_slot<30> of_145_digits(const operand& v)
{
    tal_slot<30> t;
    for (int i = 0; i <= 30; ++i) t.words[i] = v.t.words[i];
    t.words[30] = static_cast<limb>(0x1A00 + t.words[30] % 0x500);
    return t;
}

void BM_tal_to_string_145(benchmark::State& state)
{
    const operand_set a(30, 6);
    std::vector<tal_slot<30>> values;
    for (int i = 0; i < operand_count; ++i) values.push_back(of_145_digits(a[static_cast<std::size_t>(i)]));
    std::string s;
    s.reserve(300);
    std::size_t i = 0;
    for (auto _ : state) {
        tal_to_string(values[i % values.size()], 1, s);
        benchmark::DoNotOptimize(s.data());
        ++i;
    }
}
BENCHMARK(BM_tal_to_string_145);

void BM_gmp_to_string_145(benchmark::State& state)
{
    const operand_set a(30, 6);
    std::vector<scratch_mpz> values(operand_count);
    for (int i = 0; i < operand_count; ++i) {
        const tal_slot<30> t = of_145_digits(a[static_cast<std::size_t>(i)]);
        mpz_import(values[static_cast<std::size_t>(i)].z, 30, -1, sizeof(limb), 0, 0, t.words + 1);
    }
    char buffer[300];
    std::size_t i = 0;
    for (auto _ : state) {
        mpz_get_str(buffer, 10, values[i % values.size()].z);
        benchmark::DoNotOptimize(buffer);
        ++i;
    }
}
BENCHMARK(BM_gmp_to_string_145);

void BM_tal_isqrt_59(benchmark::State& state)
{
    // The square root takes at most 59 limbs.
    const operand_set a(59, 7);
    tal s;
    std::size_t i = 0;
    for (auto _ : state) {
        tal_isqrt(a[i].t, s);
        benchmark::DoNotOptimize(s);
        ++i;
    }
}
BENCHMARK(BM_tal_isqrt_59);

void BM_gmp_isqrt_59(benchmark::State& state)
{
    const operand_set a(59, 7);
    scratch_mpz s;
    std::size_t i = 0;
    for (auto _ : state) {
        mpz_sqrt(s.z, a[i].z);
        benchmark::DoNotOptimize(s.z);
        ++i;
    }
}
BENCHMARK(BM_gmp_isqrt_59);

}  // namespace

namespace {

// The fixed cost of a call: a short sum, and the comparison of two equal
// full-length numbers (the worst case: every limb is read).
void BM_tal_add_6(benchmark::State& state)
{
    const operand_set a(6, 8), b(6, 9);
    tal c;
    std::size_t i = 0;
    for (auto _ : state) {
        tal_add(a[i].t, b[i].t, c);
        benchmark::DoNotOptimize(c);
        ++i;
    }
}
BENCHMARK(BM_tal_add_6);

void BM_gmp_add_6(benchmark::State& state)
{
    const operand_set a(6, 8), b(6, 9);
    scratch_mpz c;
    std::size_t i = 0;
    for (auto _ : state) {
        mpz_add(c.z, a[i].z, b[i].z);
        benchmark::DoNotOptimize(c.z);
        ++i;
    }
}
BENCHMARK(BM_gmp_add_6);

void BM_tal_compare_59_equal(benchmark::State& state)
{
    const operand_set a(59, 10), b(59, 10);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tal_compare(a[i].t, b[i].t));
        ++i;
    }
}
BENCHMARK(BM_tal_compare_59_equal);

void BM_gmp_compare_59_equal(benchmark::State& state)
{
    const operand_set a(59, 10), b(59, 10);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mpz_cmp(a[i].z, b[i].z));
        ++i;
    }
}
BENCHMARK(BM_gmp_compare_59_equal);

void BM_tal_divmod_small_30(benchmark::State& state)
{
    const operand_set a(30, 5);
    const auto& d = small_divisors();
    tal x;
    std::size_t i = 0;
    for (auto _ : state) {
        // The copy (31 words) is part of the time: the quotient replaces the operand.
        x = a[i].t;
        benchmark::DoNotOptimize(tal_divmod_small(x, d[i % d.size()]));
        benchmark::DoNotOptimize(x);
        ++i;
    }
}
BENCHMARK(BM_tal_divmod_small_30);

void BM_gmp_divmod_small_30(benchmark::State& state)
{
    const operand_set a(30, 5);
    const auto& d = small_divisors();
    scratch_mpz q;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mpz_tdiv_q_ui(q.z, a[i].z, d[i % d.size()]));
        benchmark::DoNotOptimize(q.z);
        ++i;
    }
}
BENCHMARK(BM_gmp_divmod_small_30);

}  // namespace

namespace {

// Short operations in a row as the sum of divisors of a term is formed from
// its factors: for each of 30 small primes p, 1 + p + p^2, multiplied into
// the product. The operands change length from call to call, as they do in
// the programs; this is where the fixed cost of a call shows.
constexpr limb sigma_primes[] = {2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31,  37,  41,  43,  47,
                                 53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113};

void BM_tal_sigma_30_primes(benchmark::State& state)
{
    std::vector<short_tal> factors(std::size(sigma_primes));
    for (std::size_t i = 0; i < factors.size(); ++i) tal_set_small(sigma_primes[i], factors[i]);
    tal product, sum, power;
    for (auto _ : state) {
        tal_set_small(1, product);
        for (const short_tal& p : factors) {
            tal_set_small(1, sum);
            tal_set_small(1, power);
            for (int e = 0; e < 2; ++e) {
                tal_mul(power, p, power);
                tal_add(sum, power, sum);
            }
            tal_mul(product, sum, product);
        }
        benchmark::DoNotOptimize(product);
    }
}
BENCHMARK(BM_tal_sigma_30_primes);

void BM_gmp_sigma_30_primes(benchmark::State& state)
{
    std::vector<scratch_mpz> factors(std::size(sigma_primes));
    for (std::size_t i = 0; i < factors.size(); ++i) mpz_set_ui(factors[i].z, sigma_primes[i]);
    scratch_mpz product, sum, power;
    for (auto _ : state) {
        mpz_set_ui(product.z, 1);
        for (const scratch_mpz& p : factors) {
            mpz_set_ui(sum.z, 1);
            mpz_set_ui(power.z, 1);
            for (int e = 0; e < 2; ++e) {
                mpz_mul(power.z, power.z, p.z);
                mpz_add(sum.z, sum.z, power.z);
            }
            mpz_mul(product.z, product.z, sum.z);
        }
        benchmark::DoNotOptimize(product.z);
    }
}
BENCHMARK(BM_gmp_sigma_30_primes);

}  // namespace

namespace {

// The sizes of the short pass over terms of 40 to 50 digits: a 10-limb term
// by a prime below 65536, and a product of factors times a one-limb factor.
void BM_tal_mod_small_10(benchmark::State& state)
{
    const operand_set a(10, 11);
    const auto& d = small_divisors();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tal_mod_small(a[i].t, d[i % d.size()]));
        ++i;
    }
}
BENCHMARK(BM_tal_mod_small_10);

void BM_gmp_mod_small_10(benchmark::State& state)
{
    const operand_set a(10, 11);
    const auto& d = small_divisors();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mpz_tdiv_ui(a[i].z, d[i % d.size()]));
        ++i;
    }
}
BENCHMARK(BM_gmp_mod_small_10);

void BM_tal_mul_10x1(benchmark::State& state)
{
    const operand_set a(10, 12), b(1, 13);
    tal c;
    std::size_t i = 0;
    for (auto _ : state) {
        tal_mul(a[i].t, b[i].t, c);
        benchmark::DoNotOptimize(c);
        ++i;
    }
}
BENCHMARK(BM_tal_mul_10x1);

void BM_gmp_mul_10x1(benchmark::State& state)
{
    const operand_set a(10, 12), b(1, 13);
    scratch_mpz c;
    std::size_t i = 0;
    for (auto _ : state) {
        mpz_mul(c.z, a[i].z, b[i].z);
        benchmark::DoNotOptimize(c.z);
        ++i;
    }
}
BENCHMARK(BM_gmp_mul_10x1);

}  // namespace
