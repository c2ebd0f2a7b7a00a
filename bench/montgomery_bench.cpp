// The Montgomery square that dominates the probable-prime tests, per word
// count of the modulus: the column code (product scanning) beside the row
// code on the portable rows and on the mulx/adcx/adox rows. Named
// BM_square_<kind>/<words>.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "tal/montgomery.h"
#include "tal/tal.h"

using namespace numbers;

namespace {

// Times repeated in-place Montgomery squarings and products, each iteration taking the previous
// result as an operand, so the loop measures a dependent chain. odd_modulus draws from a fixed
// seed, which gives all variants of one word count the same modulus and starting values. The
// variant is a template argument settled at compile time; the adx_rows flag is set on the modulus
// object before the loop.
constexpr std::uint32_t seed = 4711;

// An odd modulus of exactly n words (n <= montgomery::max_words).
short_tal odd_modulus(int words)
{
    std::mt19937 rng(seed);
    short_tal m;
    const int limbs = words * montgomery::limbs_per_word;
    for (int i = 1; i <= limbs; ++i) m.words[i] = static_cast<limb>(rng());
    // Montgomery reduction needs an odd modulus, because it inverts the modulus modulo a power of
    // two. The top bit set below fixes the length whatever the generator gave, and words[0] holds
    // that length in bytes: 8 limbs give 16.
    m.words[1] |= 1;
    m.words[limbs] |= 0x8000;
    m.words[0] = static_cast<limb>(2 * limbs);
    return m;
}

enum class kind { columns, portable_rows, adx_rows, straight_adx };

template <int N, kind K>
void BM_square(benchmark::State& state)
{
    using montgomery::word;
    montgomery::modulus<N> md(odd_modulus(N));
    // Columns and straight_adx call the same square, so this flag alone tells them apart.
    md.adx_rows = K == kind::straight_adx;
    // SkipWithError does not leave the function; without the return the loop would run
    // instructions this processor lacks.
    if ((K == kind::adx_rows || K == kind::straight_adx) && !carry_rows::processor_has_adx()) {
        state.SkipWithError("no mulx/adcx/adox on this processor");
        return;
    }
    word x[N];
    for (int i = 0; i < N; ++i) x[i] = md.minus_one[i] - static_cast<word>(i);
    for (auto _ : state) {
        if constexpr (K == kind::columns) {
            montgomery::square(md, x);
        } else if constexpr (K == kind::portable_rows) {
            montgomery::multiply_by_rows<N, carry_rows::add_row_portable<N>>(md, x, x, x);
        } else if constexpr (K == kind::adx_rows) {
            montgomery::multiply_by_rows<N, carry_rows::add_row_adx<N>>(md, x, x, x);
        } else {
            montgomery::square(md, x);
        }
        benchmark::DoNotOptimize(x);
    }
}

// The product x := x y, by the column code or the straight-line code.
template <int N, bool Straight>
void BM_product(benchmark::State& state)
{
    using montgomery::word;
    montgomery::modulus<N> md(odd_modulus(N));
    md.adx_rows = Straight;
    if (Straight && !carry_rows::processor_has_adx()) {
        state.SkipWithError("no mulx/adcx/adox on this processor");
        return;
    }
    word x[N], y[N];
    for (int i = 0; i < N; ++i) {
        x[i] = md.minus_one[i] - static_cast<word>(i);
        // The offsets 1, 4, 7 and so on keep y different from x, whose offsets are 0, 1, 2. No
        // borrow passes between words.
        y[i] = md.minus_one[i] - static_cast<word>(3 * i + 1);
    }
    for (auto _ : state) {
        montgomery::multiply(md, x, y, x);
        benchmark::DoNotOptimize(x);
    }
}

// The last semicolon is left to the place of use, and #n turns 4 into the name
// BM_product_columns/4.
#define BENCHMARK_PRODUCTS(n)                                                                                          \
    BENCHMARK_TEMPLATE(BM_product, n, false)->Name("BM_product_columns/" #n);                                          \
    BENCHMARK_TEMPLATE(BM_product, n, true)->Name("BM_product_straight_adx/" #n)

BENCHMARK_PRODUCTS(4);
BENCHMARK_PRODUCTS(6);
BENCHMARK_PRODUCTS(7);
BENCHMARK_PRODUCTS(8);

#define BENCHMARK_SQUARES(n)                                                                                           \
    BENCHMARK_TEMPLATE(BM_square, n, kind::columns)->Name("BM_square_columns/" #n);                                    \
    BENCHMARK_TEMPLATE(BM_square, n, kind::portable_rows)->Name("BM_square_portable_rows/" #n);                        \
    BENCHMARK_TEMPLATE(BM_square, n, kind::adx_rows)->Name("BM_square_adx_rows/" #n);                                  \
    BENCHMARK_TEMPLATE(BM_square, n, kind::straight_adx)->Name("BM_square_straight_adx/" #n)

BENCHMARK_SQUARES(2);
BENCHMARK_SQUARES(3);
BENCHMARK_SQUARES(4);
BENCHMARK_SQUARES(5);
BENCHMARK_SQUARES(6);
BENCHMARK_SQUARES(7);
BENCHMARK_SQUARES(8);
BENCHMARK_SQUARES(9);
BENCHMARK_SQUARES(10);
BENCHMARK_SQUARES(12);
BENCHMARK_SQUARES(16);

}  // namespace
