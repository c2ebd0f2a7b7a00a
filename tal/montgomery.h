#pragma once
// Montgomery arithmetic modulo an odd number of a short slot, for the
// modular powers of the probable-prime tests: every product is reduced by
// multiplications instead of a long division.
//
// The residues are held as N 64-bit words, least significant first (four
// limbs to a word); a residue x stands for x * R^-1 mod m with R = 2^(64 N).
// The word count N is a template parameter so that the inner loops unroll;
// with_word_count chooses it at run time from the modulus.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "tal/carry_rows.h"
#include "tal/montgomery_adx.h"
#include "tal/tal.h"
#include "tal/word_arithmetic.h"

namespace numbers {

namespace montgomery {

using word = std::uint64_t;
using double_word = tal_words::dword;

constexpr int word_bits = 64;
constexpr int limbs_per_word = word_bits / limb_bits;
// Words of the largest modulus: a short slot's limbs.
constexpr int max_words = (short_tal_capacity + limbs_per_word - 1) / limbs_per_word;

constexpr int words_for_limbs(int limbs) { return (limbs + limbs_per_word - 1) / limbs_per_word; }

// The value of a as N words (a has at most 4 N limbs).
template <int N>
void to_words(tal_cref a, word (&w)[N])
{
    for (word& x : w) x = 0;
    const int n = tal_limbs(a);
    for (int i = 0; i < n; ++i) {
        w[i / limbs_per_word] |= static_cast<word>(a.words[1 + i]) << (limb_bits * (i % limbs_per_word));
    }
}

// t := the value of the N words, in normal form.
template <int N>
void from_words(const word (&w)[N], tal_ref t)
{
    int n = N * limbs_per_word;
    while (n > 1 && static_cast<limb>(w[(n - 1) / limbs_per_word] >> (limb_bits * ((n - 1) % limbs_per_word))) == 0) {
        --n;
    }
    if (!tal_fits(n, t)) tal_precondition_failed("montgomery::from_words", "result exceeds the destination");
    for (int i = 0; i < n; ++i) {
        t.words[1 + i] = static_cast<limb>(w[i / limbs_per_word] >> (limb_bits * (i % limbs_per_word)));
    }
    t.words[0] = static_cast<limb>(2 * n);
}

template <int N>
bool words_equal(const word (&a)[N], const word (&b)[N])
{
    word diff = 0;
    for (int i = 0; i < N; ++i) diff |= a[i] ^ b[i];
    return diff == 0;
}

template <int N>
bool words_zero(const word (&a)[N])
{
    word any = 0;
    for (int i = 0; i < N; ++i) any |= a[i];
    return any == 0;
}

// a >= b over N words.
template <int N>
bool words_at_least(const word* a, const word* b)
{
    for (int i = N - 1; i >= 0; --i) {
        if (a[i] != b[i]) return a[i] > b[i];
    }
    return true;
}

// a := a - b over N words; returns the borrow.
template <int N>
word subtract_words(word* a, const word* b)
{
    word borrow = 0;
    for (int i = 0; i < N; ++i) {
        const double_word d = static_cast<double_word>(a[i]) - b[i] - borrow;
        a[i] = static_cast<word>(d);
        borrow = static_cast<word>(d >> word_bits) & 1;
    }
    return borrow;
}

// a := a + b over N words; returns the carry.
template <int N>
word add_words(word* a, const word* b)
{
    word carry = 0;
    for (int i = 0; i < N; ++i) {
        const double_word s = static_cast<double_word>(a[i]) + b[i] + carry;
        a[i] = static_cast<word>(s);
        carry = static_cast<word>(s >> word_bits);
    }
    return carry;
}

// An odd modulus m > 1 with what the reduction needs.
template <int N>
struct modulus {
    word m[N];
    word m_inverse;  // -m^-1 mod 2^64
    word one[N];     // R mod m: the residue of 1
    word minus_one[N];
    word negated[N];    // R - m
    word r_squared[N];  // R^2 mod m: turns a number into its residue
    // For products with a single word: the top word of m shifted left until
    // its top bit is set, with the shift and the reciprocal of that word.
    int shift;
    tal_words::reciprocal top;
    // Whether the products run row by row on the processor's mulx/adcx/adox.
    bool adx_rows;

    explicit modulus(tal_cref mod) : shift(0), top(normalized_top(mod)), adx_rows(carry_rows::processor_has_adx())
    {
        to_words(mod, m);
        shift = std::countl_zero(m[N - 1]);
        // Newton's iteration doubles the correct low bits of the inverse
        // each round; an odd m is its own inverse modulo 8 (3 bits).
        word inverse = m[0];
        for (int bits = 3; bits < word_bits; bits *= 2) inverse *= 2 - m[0] * inverse;
        m_inverse = 0 - inverse;

        tal r_power;  // R = 65536^(4 N)
        const int top = N * limbs_per_word + 1;
        for (int i = 1; i < top; ++i) r_power.words[i] = 0;
        r_power.words[top] = 1;
        r_power.words[0] = static_cast<limb>(2 * top);
        tal quotient, remainder, square;
        tal_divmod(r_power, mod, quotient, remainder);
        to_words(remainder, one);
        tal_mul(remainder, remainder, square);
        tal_divmod(square, mod, quotient, remainder);
        to_words(remainder, r_squared);
        for (int i = 0; i < N; ++i) minus_one[i] = m[i];
        subtract_words<N>(minus_one, one);
        for (int i = 0; i < N; ++i) negated[i] = 0;
        subtract_words<N>(negated, m);
    }

    // The top 64 bits of m, from its highest set bit down.
    static word normalized_top(tal_cref mod)
    {
        word w[N];
        to_words(mod, w);
        const int s = std::countl_zero(w[N - 1]);
        return (w[N - 1] << s) | shifted_out(word_below_top(w), s);
    }
    // Word N - 2 of w (0 for a one-word modulus): the bits that follow the
    // top word when it is shifted up.
    template <std::size_t Size>
    static word word_below_top(const word (&w)[Size])
    {
        if constexpr (N > 1) {
            return w[N - 2];
        } else {
            return 0;
        }
    }
    // x >> (64 - s) for 0 <= s < 64 (0 when s = 0).
    static word shifted_out(word x, int s) { return (x >> 1) >> (word_bits - 1 - s); }
};

// A three-word accumulator for the column sums of product scanning.
struct accumulator {
    word low = 0, middle = 0, high = 0;

    // += x * y. Adding the whole double word at once lets the compiler use
    // one add-with-carry chain.
    void add_product(word x, word y)
    {
        const double_word p = static_cast<double_word>(x) * y;
        double_word sum = (static_cast<double_word>(middle) << word_bits) | low;
        sum += p;
        high += sum < p;
        low = static_cast<word>(sum);
        middle = static_cast<word>(sum >> word_bits);
    }
    // += 2 * other.
    void add_twice(const accumulator& other)
    {
        const double_word twice = ((static_cast<double_word>(other.middle) << word_bits) | other.low) << 1;
        double_word sum = (static_cast<double_word>(middle) << word_bits) | low;
        sum += twice;
        high += (other.high << 1) + (other.middle >> (word_bits - 1)) + (sum < twice);
        low = static_cast<word>(sum);
        middle = static_cast<word>(sum >> word_bits);
    }
    // Moves on to the next column: the low word has been used.
    void next_column()
    {
        low = middle;
        middle = high;
        high = 0;
    }
};

// t (N words and a carry word, t < 2 m) reduced below m.
template <int N>
void reduce_once(const modulus<N>& md, word (&t)[N], word carry, word (&out)[N])
{
    if (carry != 0 || words_at_least<N>(t, md.m)) subtract_words<N>(t, md.m);
    for (int i = 0; i < N; ++i) out[i] = t[i];
}

// p[0 .. 1] += c.
inline void carry_into(word* p, word c)
{
    const double_word s = static_cast<double_word>(p[0]) + c;
    p[0] = static_cast<word>(s);
    p[1] += static_cast<word>(s >> word_bits);
}

// out := a * b * R^-1 mod m, row by row: each row adds a[i] b and then the
// multiple q m that clears the row's low word, so that the accumulator moves
// up a word per row (t[i] is zero after row i). The running value stays
// below 2 m + 2^65 m, so a row's top needs two words. a, b < m; out may be a
// or b, which are read to the end.
template <int N, word (*Row)(word*, const word*, word)>
void multiply_by_rows(const modulus<N>& md, const word* a, const word* b, word (&out)[N])
{
    word t[2 * N + 1] = {};
#pragma GCC unroll 16
    for (int i = 0; i < N; ++i) {
        word* row = t + i;
        carry_into(row + N, Row(row, b, a[i]));
        const word q = row[0] * md.m_inverse;
        carry_into(row + N, Row(row, md.m, q));
    }
    word r[N];
    for (int i = 0; i < N; ++i) r[i] = t[N + i];
    reduce_once(md, r, t[2 * N], out);
}

// Where the straight-line code is not built: the column loops below unroll
// fully up to 2 N - 1 = 16 columns; from 10 words on the rows on
// mulx/adcx/adox are faster (bench/montgomery_bench.cpp:
// a square of 10 words in 131 instead of 223 ns, of 16 in 316 instead of
// 468), below that slower (8 words: 97 against 82 ns, 9: 115 against 99), as
// the rows pass the accumulator through memory.
constexpr int row_product_min_words = 10;

template <int N>
bool by_adx_rows(const modulus<N>& md)
{
    return N >= row_product_min_words && md.adx_rows;
}

// Products and squares of 4 to 16 words run as the straight-line
// mulx/adcx/adox code of montgomery_adx.h where the processor has it
// (bench/montgomery_bench.cpp: a square of 6 words in 42 instead of 54 ns,
// of 8 in 62 instead of 83, a product of 8 in 70 instead of 104); at 3 words
// it only draws level with the columns, below that it is slower.
template <int N>
constexpr bool straight_adx_built()
{
#ifdef SEQTOOLS_MONTGOMERY_ADX
    return N >= montgomery_adx::first_words && N <= montgomery_adx::last_words;
#else
    return false;
#endif
}

// out := a * b * R^-1 mod m; a, b < m; out may be a or b. Product scanning
// with the reduction interleaved column by column: the multiple q of m that
// clears the low word of a column is chosen as soon as the column is summed.
template <int N>
void multiply(const modulus<N>& md, const word (&a)[N], const word (&b)[N], word (&out)[N])
{
#ifdef SEQTOOLS_MONTGOMERY_ADX
    if constexpr (straight_adx_built<N>()) {
        if (md.adx_rows) {
            montgomery_adx::multiply<N>(out, a, b, md.m, md.negated, md.m_inverse);
            return;
        }
    }
#endif
    if (by_adx_rows(md)) {
        multiply_by_rows<N, carry_rows::add_row_adx<N>>(md, a, b, out);
        return;
    }
    word q[N], t[N];
    accumulator acc;
#pragma GCC unroll 16
    for (int i = 0; i < N; ++i) {
#pragma GCC unroll 16
        for (int j = 0; j < i; ++j) {
            acc.add_product(a[j], b[i - j]);
            acc.add_product(q[j], md.m[i - j]);
        }
        acc.add_product(a[i], b[0]);
        q[i] = acc.low * md.m_inverse;
        acc.add_product(q[i], md.m[0]);
        acc.next_column();
    }
#pragma GCC unroll 16
    for (int i = N; i < 2 * N - 1; ++i) {
#pragma GCC unroll 16
        for (int j = i - N + 1; j < N; ++j) {
            acc.add_product(a[j], b[i - j]);
            acc.add_product(q[j], md.m[i - j]);
        }
        t[i - N] = acc.low;
        acc.next_column();
    }
    t[N - 1] = acc.low;
    reduce_once(md, t, acc.middle, out);
}

// a := a * a * R^-1 mod m; as multiply, but each cross product a[j] a[k]
// (j < k) is formed once and doubled.
template <int N>
void square(const modulus<N>& md, word (&a)[N])
{
#ifdef SEQTOOLS_MONTGOMERY_ADX
    if constexpr (straight_adx_built<N>()) {
        if (md.adx_rows) {
            montgomery_adx::square<N>(a, md.m, md.negated, md.m_inverse);
            return;
        }
    }
#endif
    if (by_adx_rows(md)) {
        multiply_by_rows<N, carry_rows::add_row_adx<N>>(md, a, a, a);
        return;
    }
    word q[N], t[N];
    accumulator acc;
#pragma GCC unroll 16
    for (int i = 0; i < 2 * N - 1; ++i) {
        accumulator cross;
#pragma GCC unroll 16
        for (int j = i < N ? 0 : i - N + 1; j < i - j; ++j) cross.add_product(a[j], a[i - j]);
        acc.add_twice(cross);
        if (i % 2 == 0) acc.add_product(a[i / 2], a[i / 2]);
        if (i < N) {
#pragma GCC unroll 16
            for (int j = 0; j < i; ++j) acc.add_product(q[j], md.m[i - j]);
            q[i] = acc.low * md.m_inverse;
            acc.add_product(q[i], md.m[0]);
        } else {
#pragma GCC unroll 16
            for (int j = i - N + 1; j < N; ++j) acc.add_product(q[j], md.m[i - j]);
            t[i - N] = acc.low;
        }
        acc.next_column();
    }
    t[N - 1] = acc.low;
    reduce_once(md, t, acc.middle, a);
}

// a := a + b mod m; a, b < m.
template <int N>
void add(const modulus<N>& md, word (&a)[N], const word (&b)[N])
{
    const word carry = add_words<N>(a, b);
    if (carry != 0 || words_at_least<N>(a, md.m)) subtract_words<N>(a, md.m);
}

// a := a - b mod m; a, b < m.
template <int N>
void subtract(const modulus<N>& md, word (&a)[N], const word (&b)[N])
{
    if (subtract_words<N>(a, b) != 0) add_words<N>(a, md.m);
}

// a := -a mod m.
template <int N>
void negate(const modulus<N>& md, word (&a)[N])
{
    if (words_zero(a)) return;
    word t[N];
    for (int i = 0; i < N; ++i) t[i] = md.m[i];
    subtract_words<N>(t, a);
    for (int i = 0; i < N; ++i) a[i] = t[i];
}

// a := a / 2 mod m (m odd: an odd a is made even by adding m).
template <int N>
void halve(const modulus<N>& md, word (&a)[N])
{
    word top = 0;
    if (a[0] & 1) top = add_words<N>(a, md.m);
    for (int i = 0; i < N - 1; ++i) a[i] = (a[i] >> 1) | (a[i + 1] << (word_bits - 1));
    a[N - 1] = (a[N - 1] >> 1) | (top << (word_bits - 1));
}

// Factors below this bound keep the quotient estimate of multiply_word
// within a word.
constexpr word word_factor_bound = word{1} << (word_bits - 1);

// a := a * c mod m for a factor c < 2^63: one row of products and one
// quotient digit, far cheaper than a full product. The residue of a number
// times c is the number's residue times c, so c is an ordinary factor here.
// With M = m 2^s normalized and Y = a c 2^s, the quotient estimate from the
// top two words of Y over the top word of M exceeds floor(Y / M) by at most
// 2 (Knuth, TAOCP 4.3.1, Theorem B); a negative difference is mended by
// adding m back.
template <int N>
void multiply_word(const modulus<N>& md, word (&a)[N], word c)
{
    word y[N + 1];
    word high = 0;
    for (int i = 0; i < N; ++i) y[i] = tal_words::multiply_add(a[i], c, high, high);
    y[N] = high;
    const int s = md.shift;
    const word below = modulus<N>::word_below_top(y);
    const word u1 = (y[N] << s) | modulus<N>::shifted_out(y[N - 1], s);
    const word u0 = (y[N - 1] << s) | modulus<N>::shifted_out(below, s);
    word unused;
    const word q = tal_words::divide_2by1(u1, u0, md.top, unused);
    word borrow = 0;
    high = 0;
    for (int i = 0; i < N; ++i) {
        const word p = tal_words::multiply_add(q, md.m[i], high, high);
        y[i] = tal_words::subtract_with_borrow(y[i], p, borrow);
    }
    y[N] = y[N] - high - borrow;
    while (y[N] != 0) [[unlikely]] y[N] += add_words<N>(y, md.m);
    for (int i = 0; i < N; ++i) a[i] = y[i];
}

// a := a * c mod m for a small factor c >= 1 (2, 13, the Lucas parameters).
template <int N>
void multiply_small(const modulus<N>& md, word (&a)[N], std::uint32_t c)
{
    multiply_word(md, a, c);
}

// The residue of a number x < m.
template <int N>
void to_residue(const modulus<N>& md, tal_cref x, word (&out)[N])
{
    word w[N];
    to_words(x, w);
    multiply(md, w, md.r_squared, out);
}

// The number a residue stands for.
template <int N>
void from_residue(const modulus<N>& md, const word (&x)[N], tal_ref out)
{
    word unit[N] = {1};
    word w[N];
    multiply(md, x, unit, w);
    from_words(w, out);
}

// f(std::integral_constant<int, N>{}) for N = words, searched upward from
// N = First; a count beyond max_words takes max_words.
template <int First, typename F>
decltype(auto) dispatch_word_count(int words, F&& f)
{
    if constexpr (First == max_words) {
        return f(std::integral_constant<int, First>{});
    } else {
        if (words <= First) return f(std::integral_constant<int, First>{});
        return dispatch_word_count<First + 1>(words, std::forward<F>(f));
    }
}

// Calls f(std::integral_constant<int, N>{}) with the word count N of a
// modulus of the given limb count (1 .. short_tal_capacity limbs).
template <typename F>
decltype(auto) with_word_count(int limbs, F&& f)
{
    return dispatch_word_count<1>(words_for_limbs(limbs), std::forward<F>(f));
}

}  // namespace montgomery

}  // namespace numbers
