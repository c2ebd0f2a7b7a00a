#include "tal/double_word_factorization.h"

#if defined(__SIZEOF_INT128__)

#include <bit>

#include "tal/native_factor_list.h"
#include "tal/word_arithmetic.h"
#include "tal/word_decimal.h"

namespace numbers {

using tal_words::word;

namespace {

constexpr int word_bit_count = 64;

word low_of(word_product v) { return static_cast<word>(v); }
word high_of(word_product v) { return static_cast<word>(v >> word_bit_count); }

// Hensel's residue of the two-word c for an odd run product (see
// tal/prime_runs.h): the run's primes divide it exactly when they divide c.
word run_residue(word_product c, const prime_run& run)
{
    word r = 0;
    for (word x : {low_of(c), high_of(c)}) {
        const word borrow = static_cast<word>(x < r);
        const word q = (x - r) * run.product_inverse;
        r = high_of(word_product{q} * run.product) + borrow;
    }
    return r;
}

// Whether q * p stays below 2^128.
bool product_fits(word_product q, word p)
{
    const word_product low = word_product{low_of(q)} * p;
    const word_product high = word_product{high_of(q)} * p + high_of(low);
    return high_of(high) == 0;
}

// Divides the odd prime p out of c as often as it goes; returns how often.
// q = c times p's inverse modulo 2^128 (one Newton step up from the inverse
// modulo 2^64) is c / p when p divides c; otherwise q * p exceeds 2^128,
// as it is congruent to c and differs from it.
unsigned divide_out(word_product& c, const prime_divisor& p)
{
    const word_product inverse = word_product{p.inverse} * (2 - word_product{p.prime} * p.inverse);
    unsigned exponent = 0;
    for (;;) {
        const word_product q = c * inverse;
        if (!product_fits(q, p.prime)) break;
        c = q;
        ++exponent;
    }
    return exponent;
}

// The odd part of the first run's product (it holds the prime 2 once) and
// its inverse modulo 2^64, for Hensel's residue of the first run's odd
// primes.
prime_run odd_first_run()
{
    prime_run run = prime_runs[0];
    run.product >>= 1;
    constexpr int newton_steps = 6;
    word inverse = run.product;
    for (int i = 0; i < newton_steps; ++i) inverse *= 2 - run.product * inverse;
    run.product_inverse = inverse;
    return run;
}

}  // namespace

void double_word_divide_out_primes(double_word_factorization& w, int end)
{
    word_product c = w.cofactor;
    if (end <= 0 || c == 1) return;
    // The prime 2: trailing zero bits.
    const int twos = low_of(c) != 0 ? std::countr_zero(low_of(c)) : word_bit_count + std::countr_zero(high_of(c));
    if (twos != 0) {
        c >>= twos;
        native_factors::append_entry(w, 2, static_cast<unsigned>(twos));
    }
    // The odd primes, a run at a time from the second run on; the first
    // run's odd primes one by one.
    static const prime_run first_odd = odd_first_run();
    int j = 1;
    const int first_run_end = first_odd.first + first_odd.count;
    if (c != 1) {
        const word r = run_residue(c, first_odd);
        for (; j < end && j < first_run_end; ++j) {
            const prime_divisor& p = prime_divisor_at(j);
            if (p.divides(r)) native_factors::append_entry(w, p.prime, divide_out(c, p));
        }
    }
    while (j < end && c != 1) {
        const prime_run& run = prime_run_of(j);
        const int run_end = run.first + run.count < end ? run.first + run.count : end;
        const word r = run_residue(c, run);
        for (; j < run_end; ++j) {
            const prime_divisor& p = prime_divisor_at(j);
            if (p.divides(r)) native_factors::append_entry(w, p.prime, divide_out(c, p));
        }
    }
    w.cofactor = c;
}

bool double_word_divide_out_factor(double_word_factorization& w, word_product f)
{
    return native_factors::divide_out_factor(w, f);
}

void double_word_add_cofactor(double_word_factorization& w) { native_factors::add_cofactor(w); }

void sort_double_word_factors(double_word_factorization& w) { native_factors::sort_factors(w); }

namespace {

// s := s * m (m of two words); false when the product passes three words.
bool multiply_triple(triple_word& s, word_product m)
{
    const word m0 = low_of(m), m1 = high_of(m);
    word out[5] = {};
    for (int i = 0; i < 3; ++i) {
        word carry = 0;
        for (int k = 0; k < 2; ++k) {
            const word_product t = word_product{s.w[i]} * (k == 0 ? m0 : m1) + out[i + k] + carry;
            out[i + k] = low_of(t);
            carry = high_of(t);
        }
        out[i + 2] += carry;
    }
    if (out[3] != 0 || out[4] != 0) return false;
    for (int i = 0; i < 3; ++i) s.w[i] = out[i];
    return true;
}

}  // namespace

bool double_word_divisor_sum(const double_word_factorization& w, word_product n, triple_word& sigma, bool& product_is_n)
{
    sigma = triple_word{{1, 0, 0}};
    word_product product = 1;
    bool product_fits = true;
    for (int i = 0; i < w.count; ++i) {
        const word_product p = w.factor[i];
        word_product sum = 1, power = 1;
        for (unsigned k = 0; k < w.exponent[i]; ++k) {
            // Each power divides n, so it fits; the sum may not.
            if (power > ~word_product{0} / p) return false;
            power *= p;
            sum += power;
            if (sum < power) return false;
        }
        if (!multiply_triple(sigma, sum)) return false;
        if (product_fits && power != 0 && product > ~word_product{0} / power) product_fits = false;
        product *= power;
    }
    product_is_n = product_fits && product == n;
    return true;
}

char* put_double_word_factors(const double_word_factorization& w, char* out)
{
    return native_factors::put_factors(w, out, [](auto f, char* o) { return append_double_word_digits(f, o); });
}

void triple_word_to_tal(const triple_word& v, tal_ref t)
{
    using namespace tal_words;
    const int n = significant_limbs(v.w, 3);
    if (!tal_fits(n, t)) tal_precondition_failed("triple_word_to_tal", "result exceeds the destination's capacity");
    t.words[0] = static_cast<limb>(2 * n);
    const int full = full_words(n);
    for (int i = 0; i < full; ++i) put_full_word(t.words + 1, i, v.w[i]);
    if (top_limbs(n) != 0) put_top_word(t.words + 1, n, v.w[full]);
}

}  // namespace numbers

#endif
