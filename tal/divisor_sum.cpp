// Sums and products over a factorization, formed in 64-bit words: the
// running values stay in local word arrays from the first factor to the
// last, and only the result is written as a number.

#include "tal/divisor_sum.h"

#include "tal/word_arithmetic.h"

namespace numbers {

using namespace tal_words;

namespace {

// Words of a factor (a short slot).
constexpr int factor_words = words_for(short_tal_capacity);
// Room for a power of a factor or its power sum 1 + p + ... + p^e, both at
// most twice n, with a word for the product by one more factor.
constexpr int power_room = 2 * factor_words + 2;
// Room for sigma (a full tal) times a power sum.
constexpr int sigma_room = words_for(tal_capacity) + power_room;

int trimmed(const word* w, int n)
{
    while (n > 1 && w[n - 1] == 0) --n;
    return n;
}

// The words of a factor of the list, after checking its length word.
int load_factor(const short_tal& f, word* w, const char* routine)
{
    const limb L = f.words[0];
    if (L < 2 || L > 2 * short_tal_capacity || L % 2 != 0) tal_precondition_failed(routine, "invalid length word");
    return trimmed(w, load(f.words + 1, limb_count(L), w));
}

[[noreturn]] void too_large(const char* routine)
{
    tal_precondition_failed(routine, "result exceeds the destination's capacity");
}

// w[0 .. n-1] := w * m in place, with room for a word more; returns the new
// word count.
inline int multiply_by_word(word* w, int n, word m)
{
    word carry = 0;
    for (int i = 0; i < n; ++i) w[i] = multiply_add(w[i], m, carry, carry);
    w[n] = carry;
    return carry != 0 ? n + 1 : n;
}

// w[0 .. n-1] := w * y[0 .. ny-1] with room for `room` words; returns the
// new word count.
int multiply_in_place(word* w, int n, const word* y, int ny, int room, const char* routine)
{
    if (n + ny > room) too_large(routine);
    if (ny == 1) {
        // By one word, the common case (a prime below 2^64), in place.
        word carry = 0;
        for (int i = 0; i < n; ++i) w[i] = multiply_add(w[i], y[0], carry, carry);
        w[n] = carry;
        return carry != 0 ? n + 1 : trimmed(w, n);
    }
    word product[sigma_room + power_room];
    multiply_words(w, n, y, ny, product);
    const int m = trimmed(product, n + ny);
    for (int i = 0; i < m; ++i) w[i] = product[i];
    return m;
}

// sum := 1 + f + ... + f^e; returns its word count.
int power_sum(const word* f, int nf, unsigned e, word* sum, const char* routine)
{
    if (nf == 1 && e == 1 && f[0] != ~word{0}) {
        sum[0] = f[0] + 1;
        return 1;
    }
    word power[power_room];
    power[0] = 1;
    sum[0] = 1;
    int np = 1, ns = 1;
    for (unsigned k = 0; k < e; ++k) {
        np = multiply_in_place(power, np, f, nf, power_room - 1, routine);
        word carry = 0;
        for (int i = 0; i < np; ++i) sum[i] = add_with_carry(i < ns ? sum[i] : 0, power[i], carry);
        ns = np > ns ? np : ns;
        if (carry != 0) sum[ns++] = carry;
    }
    return ns;
}

// The word count a full tal's limbs allow.
bool fits_full(const word* w, int n) { return significant_limbs(w, n) <= tal_capacity; }

// sigma[0 .. return - 1] := sigma(list's product).
int divisor_sum_words(const factor_list& list, word* sigma, const char* routine)
{
    sigma[0] = 1;
    int n = 1;
    for (int i = 0; i < list.count; ++i) {
        if (list.exponent[i] == 0) continue;
        word f[factor_words], sum[power_room];
        const int nf = load_factor(list.factor[i], f, routine);
        const int ns = power_sum(f, nf, list.exponent[i], sum, routine);
        n = multiply_in_place(sigma, n, sum, ns, sigma_room, routine);
        if (!fits_full(sigma, n)) too_large(routine);
    }
    return n;
}

// The words of a valid number.
int load_number(tal_cref n, word* x, const char* routine)
{
    const limb L = n.words[0];
    if (L < 2 || L > 2 * tal_capacity || L % 2 != 0) tal_precondition_failed(routine, "invalid length word");
    return trimmed(x, load(n.words + 1, limb_count(L), x));
}

// Whether product[0 .. np - 1] equals x[0 .. nx - 1] (both trimmed).
bool same_words(const word* product, int np, const word* x, int nx)
{
    if (np != nx) return false;
    for (int i = 0; i < nx; ++i)
        if (product[i] != x[i]) return false;
    return true;
}

// product := product * f^e unless it passes `limit` words (then false).
bool multiply_power(word* product, int& np, const word* f, int nf, unsigned e, int limit, const char* routine)
{
    for (unsigned k = 0; k < e; ++k) {
        np = multiply_in_place(product, np, f, nf, sigma_room, routine);
        if (np > limit) return false;
    }
    return true;
}

}  // namespace

void tal_divisor_sum(const factor_list& list, tal& sigma)
{
    word w[sigma_room];
    const int n = divisor_sum_words(list, w, "tal_divisor_sum");
    store(w, significant_limbs(w, n), sigma.words);
}

void tal_aliquot_sum(const factor_list& list, tal_cref n, tal& s)
{
    static constexpr const char* routine = "tal_aliquot_sum";
    word sigma[sigma_room];
    const int ns = divisor_sum_words(list, sigma, routine);
    const limb L = n.words[0];
    if (L < 2 || L > 2 * tal_capacity || L % 2 != 0) tal_precondition_failed(routine, "invalid length word");
    word x[max_words];
    const int nx = load(n.words + 1, limb_count(L), x);
    if (nx > ns) tal_precondition_failed(routine, "sigma(n) < n");
    word borrow = 0;
    for (int i = 0; i < ns; ++i) sigma[i] = subtract_with_borrow(sigma[i], i < nx ? x[i] : 0, borrow);
    if (borrow != 0) tal_precondition_failed(routine, "sigma(n) < n");
    store(sigma, significant_limbs(sigma, ns), s.words);
}

bool tal_divisor_sum_checked(const factor_list& list, tal_cref n, tal& sigma)
{
    static constexpr const char* routine = "tal_divisor_sum_checked";
    word x[max_words];
    const int nx = load_number(n, x, routine);
    word s[sigma_room], product[sigma_room];
    s[0] = 1;
    product[0] = 1;
    int ns = 1, np = 1;
    bool product_ok = true;
    for (int i = 0; i < list.count; ++i) {
        const short_tal& factor = list.factor[i];
        const unsigned e = list.exponent[i];
        const limb L = factor.words[0];
        if (L <= 2 * limbs_per_word && L >= 2 && L % 2 == 0 && e == 1) {
            // The common entry: a prime of one word, once. Its power sum
            // p + 1 fits a word too, as no prime is 2^64 - 1.
            const int limbs = limb_count(L);
            const word p = limbs == limbs_per_word ? full_word(factor.words + 1, 0) : top_word(factor.words + 1, limbs);
            if (p <= 1) product_ok = false;
            if (product_ok) {
                np = multiply_by_word(product, np, p);
                product_ok = np <= nx;
            }
            if (p != ~word{0}) {
                if (ns + 1 > sigma_room) too_large(routine);
                ns = multiply_by_word(s, ns, p + 1);
                if (!fits_full(s, ns)) too_large(routine);
                continue;
            }
        }
        word f[factor_words], sum[power_room];
        const int nf = load_factor(factor, f, routine);
        if (nf == 1 && f[0] <= 1) product_ok = false;
        if (product_ok) product_ok = multiply_power(product, np, f, nf, e, nx, routine);
        if (e == 0) continue;
        const int nsum = power_sum(f, nf, e, sum, routine);
        ns = multiply_in_place(s, ns, sum, nsum, sigma_room, routine);
        if (!fits_full(s, ns)) too_large(routine);
    }
    store(s, significant_limbs(s, ns), sigma.words);
    return product_ok && same_words(product, np, x, nx);
}

bool factor_list_product_is(const factor_list& list, tal_cref n)
{
    static constexpr const char* routine = "factor_list_product_is";
    word x[max_words];
    const int nx = load_number(n, x, routine);
    // Every factor is at least 2, so the product only grows: once it has
    // more words than n it is wrong.
    word product[sigma_room];
    product[0] = 1;
    int np = 1;
    for (int i = 0; i < list.count; ++i) {
        word f[factor_words];
        const int nf = load_factor(list.factor[i], f, routine);
        if (nf == 1 && f[0] <= 1) return false;
        if (!multiply_power(product, np, f, nf, list.exponent[i], nx, routine)) return false;
    }
    return same_words(product, np, x, nx);
}

}  // namespace numbers
