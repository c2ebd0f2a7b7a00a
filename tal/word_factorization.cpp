#include "tal/word_factorization.h"

#if defined(__SIZEOF_INT128__)

#include <bit>

#include "tal/native_factor_list.h"
#include "tal/word_arithmetic.h"
#include "tal/word_decimal.h"

namespace numbers {

namespace {

// Primes tested together; the root stop is tested after each group.
constexpr int prime_group = 4;

// The primes of table indexes 1 .. end - 1 one mask can take.
constexpr int mask_primes = 64;

// The odd primes of table indexes first .. end - 1 (end - first <= 64) that
// divide c, as bits from first on. A prime divides the cofactor at every
// stage exactly when it divides c, since the stages differ only by other
// primes: one mask decides the whole pass, with no branch per prime.
std::uint64_t dividing_primes(std::uint64_t c, int first, int end)
{
    const prime_test* p = &prime_tests[static_cast<std::size_t>(first)];
    const int n = end - first;
    // Four chains of their own, so that the tests do not wait on each other.
    std::uint64_t m0 = 0, m1 = 0, m2 = 0, m3 = 0;
    int k = 0;
    for (; k + prime_group <= n; k += prime_group) {
        m0 |= static_cast<std::uint64_t>(p[k].divides(c)) << k;
        m1 |= static_cast<std::uint64_t>(p[k + 1].divides(c)) << (k + 1);
        m2 |= static_cast<std::uint64_t>(p[k + 2].divides(c)) << (k + 2);
        m3 |= static_cast<std::uint64_t>(p[k + 3].divides(c)) << (k + 3);
    }
    for (; k < n; ++k) m0 |= static_cast<std::uint64_t>(p[k].divides(c)) << k;
    return (m0 | m1) | (m2 | m3);
}

// c := c / p^e for the largest e, given q = c / p (p divides c); returns e.
inline unsigned divide_out_dividing(std::uint64_t& c, const prime_divisor& p, std::uint64_t q)
{
    unsigned exponent = 0;
    do {
        c = q;
        ++exponent;
        q = c * p.inverse;
    } while (q <= p.max_quotient);
    return exponent;
}

// Divides the odd primes of table indexes first .. end - 1 out of c and
// appends them, ascending; returns the rest.
std::uint64_t divide_out_masked(word_factorization& w, std::uint64_t c, int first, int end)
{
    for (std::uint64_t mask = dividing_primes(c, first, end); mask != 0; mask &= mask - 1) {
        const prime_divisor& p = prime_divisor_at(first + std::countr_zero(mask));
        const unsigned exponent = divide_out_dividing(c, p, c * p.inverse);
        native_factors::append_entry(w, p.prime, exponent);
    }
    return c;
}

}  // namespace

bool word_divide_out_primes(word_factorization& w, const prime_range& range)
{
    std::uint64_t c = w.cofactor;
    if (c == 1 && !range.root_stop) return false;
    int j = range.begin;
    if (j == 0 && range.end > 0) {
        // The prime 2, which divides most terms: its exponent is the count
        // of trailing zero bits.
        const int twos = std::countr_zero(c);
        if (twos != 0) {
            c >>= twos;
            native_factors::append_entry(w, 2, static_cast<unsigned>(twos));
            if (c == 1 && !range.root_stop) {
                w.cofactor = c;
                return false;
            }
        }
        if (range.root_stop && c < 4) {
            w.cofactor = c;
            return true;
        }
        j = 1;
    }
    if (!range.root_stop && j >= 1 && range.end - j <= mask_primes) {
        w.cofactor = j < range.end ? divide_out_masked(w, c, j, range.end) : c;
        return false;
    }
    // Every prime from the second on is odd: its inverse alone decides. Four
    // primes are tested at once; most groups hold no divisor.
    while (j < range.end) {
        if (j + prime_group <= range.end) {
            const prime_test* p = &prime_tests[static_cast<std::size_t>(j)];
            // Bitwise, not logical: all four tests run, without branches.
            const unsigned hit = static_cast<unsigned>(p[0].divides(c)) | static_cast<unsigned>(p[1].divides(c)) |
                                 static_cast<unsigned>(p[2].divides(c)) | static_cast<unsigned>(p[3].divides(c));
            if (hit == 0) {
                j += prime_group;
                const std::uint64_t last = prime_values[static_cast<std::size_t>(j - 1)];
                if (range.root_stop && last * last > c) {
                    w.cofactor = c;
                    return true;
                }
                continue;
            }
        }
        const prime_divisor& p = prime_divisor_at(j);
        std::uint64_t q = c * p.inverse;
        if (q <= p.max_quotient) {
            const unsigned exponent = divide_out_dividing(c, p, q);
            native_factors::append_entry(w, p.prime, exponent);
            if (c == 1 && !range.root_stop) break;
        }
        // Going on past the root only finds the cofactor itself, a prime of
        // the table, with exponent 1: the entry the rest would have become.
        if (range.root_stop && std::uint64_t{p.prime} * p.prime > c) {
            w.cofactor = c;
            return true;
        }
        ++j;
    }
    w.cofactor = c;
    if (range.root_stop && range.end > range.begin) {
        const std::uint64_t last = prime_divisor_at(range.end - 1).prime;
        return last * last > c;
    }
    return false;
}

bool word_divide_out_factor(word_factorization& w, std::uint64_t f) { return native_factors::divide_out_factor(w, f); }

void word_add_cofactor(word_factorization& w) { native_factors::add_cofactor(w); }

void sort_word_factors(word_factorization& w) { native_factors::sort_factors(w); }

word_sums word_divisor_sum(const word_factorization& w)
{
    word_sums sums{1, 1};
    for (int i = 0; i < w.count; ++i) {
        const std::uint64_t p = w.factor[i];
        if (w.exponent[i] == 1 && p != ~std::uint64_t{0}) {
            // The common entry: sigma(p) = p + 1, one word; products by a
            // word take two multiplications instead of three.
            sums.sigma *= static_cast<std::uint64_t>(p + 1);
            sums.product *= p;
            continue;
        }
        // 1 + p + ... + p^e <= 2 p^e, below 2^65 as p^e divides a word.
        word_product sum = 1, power = 1;
        for (unsigned k = 0; k < w.exponent[i]; ++k) {
            power *= p;
            sum += power;
        }
        sums.sigma *= sum;
        sums.product *= power;
    }
    return sums;
}

char* put_word_factors(const word_factorization& w, char* out)
{
    return native_factors::put_factors(w, out, [](auto f, char* o) { return append_word_digits(f, o); });
}

word_product tal_to_word_product(tal_cref t)
{
    using namespace tal_words;
    const int n = tal_limbs(t);
    if (n < 1 || n > double_word_limbs) tal_precondition_failed("tal_to_word_product", "more than eight limbs");
    if (n <= limbs_per_word) return n == limbs_per_word ? full_word(t.words + 1, 0) : top_word(t.words + 1, n);
    const word high = n == double_word_limbs ? full_word(t.words + 1, 1) : top_word(t.words + 1, n);
    return (word_product{high} << word_bits) | full_word(t.words + 1, 0);
}

void word_product_to_tal(word_product v, tal_ref t)
{
    using namespace tal_words;
    const word low = static_cast<word>(v), high = high_word(v);
    const int n = high == 0 ? word_limbs(low) : limbs_per_word + word_limbs(high);
    if (!tal_fits(n, t)) tal_precondition_failed("word_product_to_tal", "result exceeds the destination's capacity");
    t.words[0] = static_cast<limb>(2 * n);
    if (high == 0) {
        if (n == limbs_per_word)
            put_full_word(t.words + 1, 0, low);
        else
            put_top_word(t.words + 1, n, low);
        return;
    }
    put_full_word(t.words + 1, 0, low);
    if (n == 2 * limbs_per_word)
        put_full_word(t.words + 1, 1, high);
    else
        put_top_word(t.words + 1, n, high);
}

}  // namespace numbers

#endif
