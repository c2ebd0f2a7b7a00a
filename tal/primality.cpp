#include "tal/primality.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "tal/bpsw_parameters.h"
#include "tal/montgomery.h"

namespace numbers {

namespace {

using montgomery::modulus;
using montgomery::word;

constexpr int max_sqrt_limbs = tal_capacity - 1;
constexpr int max_modulus_limbs = short_tal_capacity;
constexpr std::uint32_t fermat_base = 13;
constexpr std::uint32_t miller_rabin_base = 2;
constexpr int window_bits = 4;

// Numbers of up to this many limbs fit one 64-bit word.
constexpr int word_limbs = montgomery::limbs_per_word;

using bpsw::selfridge_limit;
using bpsw::small_odd_primes;
using bpsw::square_check_after;

int bit_length(tal_cref a)
{
    const int n = tal_limbs(a);
    return limb_bits * (n - 1) + std::bit_width(static_cast<unsigned>(a.words[n]));
}

bool is_odd(tal_cref a) { return (a.words[1] & 1) != 0; }

// Bits low .. top - 1 of a number (top = its bit length): an exponent.
struct exponent_bits {
    const limb* limbs;
    int low;
    int top;

    bool operator[](int i) const { return ((limbs[i / limb_bits] >> (i % limb_bits)) & 1) != 0; }
};

exponent_bits bits_of(tal_cref a, int low = 0) { return {a.words + 1, low, bit_length(a)}; }

// The lowest set bit of a number that is not zero.
int lowest_set_bit(tal_cref a)
{
    int i = 0;
    while (a.words[1 + i / limb_bits] == 0) i += limb_bits;
    return i + std::countr_zero(static_cast<unsigned>(a.words[1 + i / limb_bits]));
}

void check_modulus_size(tal_cref m, const char* routine)
{
    if (tal_limbs(m) > max_modulus_limbs) tal_precondition_failed(routine, "modulus beyond a short slot");
}

// ---- integer square root -------------------------------------------------

using u128 = montgomery::double_word;

// Numbers of up to eight limbs fit 128 bits; their root is computed exactly.
constexpr int exact_root_limbs = 2 * word_limbs;

// The value of limbs from..n of a (from >= 1), at most eight of them.
u128 top_limbs_value(tal_cref a, int from)
{
    u128 v = 0;
    for (int i = tal_limbs(a); i >= from; --i) v = (v << limb_bits) | a.words[i];
    return v;
}

std::uint64_t isqrt128(u128 v)
{
    // The rounded root may reach 2^64, which does not convert.
    constexpr long double two_64 = 18446744073709551616.0L;
    const long double approx = std::sqrt(static_cast<long double>(v));
    std::uint64_t r = approx >= two_64 ? UINT64_MAX : static_cast<std::uint64_t>(approx);
    while (static_cast<u128>(r) * r > v) --r;
    while (r != UINT64_MAX && static_cast<u128>(r + 1) * (r + 1) <= v) ++r;
    return r;
}

// t := v * 65536^offset.
void set_shifted(std::uint64_t v, int offset, tal_ref t)
{
    int n = offset;
    for (int i = 1; i <= offset; ++i) t.words[i] = 0;
    do {
        t.words[++n] = static_cast<limb>(v);
        v >>= limb_bits;
    } while (v != 0);
    t.words[0] = static_cast<limb>(2 * n);
}

// A number slot that is not cleared first, for values that are written
// before they are read: clearing a full slot costs more than the short
// arithmetic done on them here.
struct scratch_tal {
    limb words[tal_capacity + 1];
    operator tal_ref() { return {words, tal_capacity}; }
    operator tal_cref() const { return tal_cref(words); }
};

// s := floor(sqrt(a)) or one more, for a of n limbs. Up to eight limbs the
// root is exact. Above, write a = h 2^(2 t) + l with l < 2^(2 t) and t a
// multiple of 16, and let r be floor(sqrt(h)) or one more (by the same
// routine, on about half the bits). Then x = (r + 1) 2^t lies above sqrt(a)
// by at most 2^(t + 1), and one Newton step from above,
// x' = (x + a div x) div 2, never falls below floor(sqrt(a)) and stays
// below sqrt(a) + (x - sqrt(a))^2 / (2 x) <= sqrt(a) + 2^(2 t + 1) / sqrt(a),
// which is less than sqrt(a) + 1 when 4 t + 4 <= bit_length(a).
void root_or_one_more(tal_cref a, int n, tal_ref s)
{
    if (n <= exact_root_limbs) {
        set_shifted(isqrt128(top_limbs_value(a, 1)), 0, s);
        return;
    }
    // t = 16 k bits; h is a without its 2 k low limbs.
    const int k = (bit_length(a) - 4) / (4 * limb_bits);
    const int high_limbs = n - 2 * k;
    scratch_tal high, root;
    high.words[0] = static_cast<limb>(2 * high_limbs);
    for (int i = 1; i <= high_limbs; ++i) high.words[i] = a.words[2 * k + i];
    root_or_one_more(high, high_limbs, root);
    tal_add(root, tal_one, root);
    // x := (r + 1) * 65536^k
    scratch_tal x, quotient, remainder;
    const int root_limbs = tal_limbs(root);
    x.words[0] = static_cast<limb>(2 * (root_limbs + k));
    for (int i = 1; i <= k; ++i) x.words[i] = 0;
    for (int i = 1; i <= root_limbs; ++i) x.words[k + i] = root.words[i];
    tal_divmod(a, x, quotient, remainder);
    tal_add(x, quotient, x);
    tal_shift_right(x, 1);
    tal_copy(x, s);
}

// ---- modular powers ------------------------------------------------------

// The widest window of exponent bits (at most window_bits) for which
// base^(2^width - 1) stays below the bound of a product with one word.
constexpr int small_base_window(std::uint32_t base)
{
    int width = 1;
    while (width < window_bits) {
        word power = 1;
        for (int k = 0; k < (1 << (width + 1)) - 1; ++k) power *= base;
        if (power >= montgomery::word_factor_bound) break;
        ++width;
    }
    return width;
}

// x := the residue of base^e for a small base; e is not zero. Fixed windows
// of exponent bits; each window's digit d multiplies by the one word base^d.
template <int N, std::uint32_t Base>
void power_small_base(const modulus<N>& md, exponent_bits e, word (&x)[N])
{
    constexpr int width = small_base_window(Base);
    constexpr int digits = 1 << width;
    constexpr auto powers = [] {
        std::array<word, digits> p{};
        p[0] = 1;
        for (int d = 1; d < digits; ++d) p[d] = p[d - 1] * Base;
        return p;
    }();
    for (int i = 0; i < N; ++i) x[i] = md.one[i];
    bool started = false;
    for (int i = e.top - 1; i >= e.low;) {
        const int w = std::min(width, i - e.low + 1);
        unsigned digit = 0;
        for (int j = 0; j < w; ++j) digit = (digit << 1) | (e[i - j] ? 1u : 0u);
        if (started) {
            for (int j = 0; j < w; ++j) montgomery::square(md, x);
        }
        started = true;
        if (digit != 0) montgomery::multiply_word(md, x, powers[digit]);
        i -= w;
    }
}

// x := the residue of b^e (b a residue) by fixed windows of four bits.
template <int N>
void power_windowed(const modulus<N>& md, const word (&b)[N], exponent_bits e, word (&x)[N])
{
    constexpr int table_size = 1 << window_bits;
    word table[table_size][N];
    for (int i = 0; i < N; ++i) {
        table[0][i] = md.one[i];
        table[1][i] = b[i];
    }
    for (int k = 2; k < table_size; ++k) montgomery::multiply(md, table[k - 1], b, table[k]);

    for (int i = 0; i < N; ++i) x[i] = md.one[i];
    bool started = false;
    for (int i = e.top - 1; i >= e.low;) {
        const int width = std::min(window_bits, i - e.low + 1);
        unsigned digit = 0;
        for (int j = 0; j < width; ++j) digit = (digit << 1) | (e[i - j] ? 1u : 0u);
        if (started) {
            for (int j = 0; j < width; ++j) montgomery::square(md, x);
            if (digit != 0) montgomery::multiply(md, x, table[digit], x);
        } else {
            for (int j = 0; j < N; ++j) x[j] = table[digit][j];
            started = true;
        }
        i -= width;
    }
}

// base^e mod m by products and long divisions: for an even modulus, where
// the Montgomery reduction does not apply. base < m.
void power_by_division(tal_cref base, exponent_bits e, tal_cref m, tal_ref r)
{
    tal result, b, product, quotient;
    tal_set_small(1, result);
    tal_copy(base, b);
    for (int i = e.low; i < e.top; ++i) {
        if (e[i]) {
            tal_mul(b, result, product);
            tal_divmod(product, m, quotient, result);
        }
        if (i + 1 == e.top) break;
        tal_mul(b, b, product);
        tal_divmod(product, m, quotient, b);
    }
    tal_copy(result, r);
}

// ---- the strong test -----------------------------------------------------

bool has_small_factor(tal_cref n)
{
    if (!is_odd(n)) return true;
    for (std::uint16_t p : small_odd_primes) {
        if (tal_mod_small(n, p) == 0) return true;
    }
    return false;
}

bool is_perfect_square(tal_cref n)
{
    tal root, square;
    tal_isqrt(n, root);
    tal_mul(root, root, square);
    return tal_compare(square, n) == 0;
}

std::uint32_t gcd(std::uint32_t a, std::uint32_t b)
{
    while (b != 0) {
        const std::uint32_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// The Jacobi symbol (a / n) for an odd n.
int jacobi(std::uint32_t a, std::uint32_t n)
{
    int result = 1;
    a %= n;
    while (a != 0) {
        while (a % 2 == 0) {
            a /= 2;
            if (n % 8 == 3 || n % 8 == 5) result = -result;
        }
        std::swap(a, n);
        if (a % 4 == 3 && n % 4 == 3) result = -result;
        a %= n;
    }
    return n == 1 ? result : 0;
}

// The Jacobi symbol (d / n) for a small odd d and an odd n, by reciprocity.
int jacobi(std::int32_t d, tal_cref n)
{
    const unsigned n_mod_4 = n.words[1] & 3;
    int result = 1;
    if (d < 0 && n_mod_4 == 3) result = -result;
    const auto a = static_cast<std::uint32_t>(std::abs(d));
    if (a % 4 == 3 && n_mod_4 == 3) result = -result;
    return result * jacobi(tal_mod_small(n, static_cast<limb>(a)), a);
}

// Strong probable prime to base 2: with n - 1 = d 2^s and d odd, 2^d = 1 or
// 2^(d 2^r) = -1 for some r < s.
template <int N>
bool strong_base_2(const modulus<N>& md, tal_cref n)
{
    // n is odd, so n - 1 has the bits of n above bit 0.
    const exponent_bits n_bits = bits_of(n);
    int s = 1;
    while (!n_bits[s]) ++s;
    word x[N];
    power_small_base<N, miller_rabin_base>(md, bits_of(n, s), x);
    if (montgomery::words_equal(x, md.one) || montgomery::words_equal(x, md.minus_one)) return true;
    for (int r = 1; r < s; ++r) {
        montgomery::square(md, x);
        if (montgomery::words_equal(x, md.minus_one)) return true;
        if (montgomery::words_equal(x, md.one)) return false;
    }
    return false;
}

// r := c * r mod m for a small signed c.
template <int N>
void multiply_signed(const modulus<N>& md, word (&r)[N], std::int32_t c)
{
    montgomery::multiply_small(md, r, static_cast<std::uint32_t>(std::abs(c)));
    if (c < 0) montgomery::negate(md, r);
}

// Q^k of the Lucas sequences as a residue, for any Q.
template <int N>
struct q_power_residue {
    const modulus<N>& md;
    std::int32_t q;
    word value[N];

    q_power_residue(const modulus<N>& m, std::int32_t q_param) : md(m), q(q_param)
    {
        for (int i = 0; i < N; ++i) value[i] = md.one[i];
        multiply_signed(md, value, q);
    }
    // v := v - 2 Q^k.
    void subtract_twice_from(word (&v)[N]) const
    {
        word t[N];
        for (int i = 0; i < N; ++i) t[i] = value[i];
        montgomery::add(md, t, value);
        montgomery::subtract(md, v, t);
    }
    // v := v - Q^k.
    void subtract_from(word (&v)[N]) const { montgomery::subtract(md, v, value); }
    // v := v - 2 Q^(k+1).
    void subtract_twice_next_from(word (&v)[N]) const
    {
        word t[N];
        for (int i = 0; i < N; ++i) t[i] = value[i];
        multiply_signed(md, t, q);
        montgomery::add(md, t, t);
        montgomery::subtract(md, v, t);
    }
    void square() { montgomery::square(md, value); }
    void multiply_by_q() { multiply_signed(md, value, q); }
};

// Q^k for Q = -1 (Selfridge's D = 5, half of all primes): +1 or -1, kept
// as a sign, which spares a modular squaring per exponent bit.
template <int N>
struct q_power_sign {
    const modulus<N>& md;
    word two[N];  // the residue of 2
    bool negative = true;

    explicit q_power_sign(const modulus<N>& m) : md(m)
    {
        for (int i = 0; i < N; ++i) two[i] = md.one[i];
        montgomery::add(md, two, md.one);
    }
    void subtract_twice_from(word (&v)[N]) const { add_twice_signed(v, negative); }
    // Q^(k+1) = -Q^k.
    void subtract_twice_next_from(word (&v)[N]) const { add_twice_signed(v, !negative); }
    void subtract_from(word (&v)[N]) const
    {
        if (negative) {
            montgomery::add(md, v, md.one);
        } else {
            montgomery::subtract(md, v, md.one);
        }
    }
    // v := v + 2 when Q^k is -1, v - 2 when it is 1.
    void add_twice_signed(word (&v)[N], bool q_negative) const
    {
        if (q_negative) {
            montgomery::add(md, v, two);
        } else {
            montgomery::subtract(md, v, two);
        }
    }
    void square() { negative = false; }
    void multiply_by_q() { negative = !negative; }
};

// The strong Lucas test for P = 1 with n + 1 = d 2^s, d odd: U_d = 0 or
// V_(d 2^r) = 0 for some r < s. QPower holds Q^k. The ladder carries the
// pair (V_k, V_(k+1)) alone, by V_2k = V_k^2 - 2 Q^k and V_(2k+1) = V_k
// V_(k+1) - P Q^k; U_d follows from D U_d = 2 V_(d+1) - P V_d, and D is
// prime to n since (D / n) = -1.
template <int N, typename QPower>
bool strong_lucas_ladder(const modulus<N>& md, exponent_bits d, int s, QPower qk)
{
    // k = 1: V_1 = P, V_2 = P^2 - 2 Q.
    word v[N], w[N];
    for (int i = 0; i < N; ++i) v[i] = w[i] = md.one[i];
    qk.subtract_twice_from(w);
    for (int i = d.top - 2; i >= d.low; --i) {
        if (d[i]) {
            // k -> 2k + 1: V_(2k+1) and V_(2k+2) = V_(k+1)^2 - 2 Q^(k+1).
            montgomery::multiply(md, v, w, v);
            qk.subtract_from(v);
            montgomery::square(md, w);
            qk.subtract_twice_next_from(w);
            qk.square();
            qk.multiply_by_q();
        } else {
            // k -> 2k: V_2k and V_(2k+1).
            montgomery::multiply(md, v, w, w);
            qk.subtract_from(w);
            montgomery::square(md, v);
            qk.subtract_twice_from(v);
            qk.square();
        }
    }
    montgomery::add(md, w, w);
    if (montgomery::words_equal(w, v) || montgomery::words_zero(v)) return true;
    for (int r = 1; r < s; ++r) {
        montgomery::square(md, v);
        qk.subtract_twice_from(v);
        if (montgomery::words_zero(v)) return true;
        if (r + 1 < s) qk.square();
    }
    return false;
}

// Strong Lucas probable prime with Selfridge's parameters (P = 1, Q = (1 -
// D) / 4, D the first of 5, -7, 9, -11, ... with (D / n) = -1).
template <int N>
bool strong_lucas(const modulus<N>& md, tal_cref n)
{
    std::int32_t d_param = 5;
    for (int tries = 1;; ++tries) {
        const int j = jacobi(d_param, n);
        if (j == -1) break;
        // n exceeds |D|, so a common factor makes n composite.
        if (j == 0) return false;
        if (tries == square_check_after && is_perfect_square(n)) return false;
        d_param = d_param > 0 ? -(d_param + 2) : -(d_param - 2);
        if (std::abs(d_param) > selfridge_limit) {
            tal_precondition_failed("strong_prime_test", "no Selfridge parameter found");
        }
    }
    const std::int32_t q_param = (1 - d_param) / 4;
    const auto q_abs = static_cast<std::uint32_t>(std::abs(q_param));
    if (q_abs > 1 && gcd(tal_mod_small(n, static_cast<limb>(q_abs)), q_abs) != 1) return false;

    tal n_plus_1;
    tal_add(n, tal_one, n_plus_1);
    const int s = lowest_set_bit(n_plus_1);
    const exponent_bits d = bits_of(n_plus_1, s);
    if (q_param == -1) return strong_lucas_ladder(md, d, s, q_power_sign<N>(md));
    return strong_lucas_ladder(md, d, s, q_power_residue<N>(md, q_param));
}

}  // namespace

bool small_is_prime(std::uint32_t v)
{
    if (v < 2) return false;
    if (v % 2 == 0) return v == 2;
    for (std::uint32_t d = 3; d * d <= v; d += 2) {
        if (v % d == 0) return false;
    }
    return true;
}

void tal_isqrt(tal_cref a, tal_ref s)
{
    const int n = tal_limbs(a);
    if (n > max_sqrt_limbs) tal_precondition_failed("tal_isqrt", "operand beyond a full tal less one limb");
    scratch_tal x;
    root_or_one_more(a, n, x);
    if (n > exact_root_limbs) {
        scratch_tal square;
        tal_mul(x, x, square);
        if (tal_compare(square, a) > 0) tal_sub(x, tal_one, x);
    }
    tal_copy(x, s);
}

void tal_power(tal_cref base, tal_cref e, tal_ref r)
{
    tal result, b;
    tal_set_small(1, result);
    tal_copy(base, b);
    const exponent_bits bits = bits_of(e);
    for (int i = 0; i < bits.top; ++i) {
        if (bits[i]) tal_mul(b, result, result);
        // The last square is not needed, so no intermediate exceeds the result.
        if (i + 1 == bits.top) break;
        tal_mul(b, b, b);
    }
    tal_copy(result, r);
}

void tal_powmod(tal_cref base, tal_cref e, tal_cref m, tal_ref r)
{
    check_modulus_size(m, "tal_powmod");
    if (tal_is_zero(m)) tal_precondition_failed("tal_powmod", "zero modulus");
    if (tal_is_zero(e)) {
        tal_set_small(1, r);
        return;
    }
    tal b, quotient;
    if (tal_compare(base, m) >= 0) {
        tal_divmod(base, m, quotient, b);
    } else {
        tal_copy(base, b);
    }
    if (!is_odd(m) || tal_is_small(m, 1)) {
        power_by_division(b, bits_of(e), m, r);
        return;
    }
    montgomery::with_word_count(tal_limbs(m), [&](auto words) {
        constexpr int N = decltype(words)::value;
        const modulus<N> md(m);
        word residue[N], x[N];
        montgomery::to_residue(md, b, residue);
        power_windowed(md, residue, bits_of(e), x);
        montgomery::from_residue(md, x, r);
    });
}

bool primtest(tal_cref n)
{
    check_modulus_size(n, "primtest");
    if (tal_mod_small(n, fermat_base) == 0) return false;
    tal n_minus_1;
    tal_sub(n, tal_one, n_minus_1);
    if (!is_odd(n) || tal_is_small(n, 1)) {
        tal base, power;
        tal_set_small(fermat_base, base);
        tal_powmod(base, n_minus_1, n, power);
        return tal_is_small(power, 1);
    }
    return montgomery::with_word_count(tal_limbs(n), [&](auto words) {
        constexpr int N = decltype(words)::value;
        const modulus<N> md(n);
        word x[N];
        power_small_base<N, fermat_base>(md, bits_of(n_minus_1), x);
        return montgomery::words_equal(x, md.one);
    });
}

bool strong_prime_test(tal_cref n)
{
    check_modulus_size(n, "strong_prime_test");
    if (tal_limbs(n) == 1) return small_is_prime(n.words[1]);
    if (has_small_factor(n)) return false;
    return montgomery::with_word_count(tal_limbs(n), [&](auto words) {
        constexpr int N = decltype(words)::value;
        const modulus<N> md(n);
        return strong_base_2(md, n) && strong_lucas(md, n);
    });
}

}  // namespace numbers
