// The arithmetic kernel. Operands are read into local 64-bit words (four
// limbs each), the result is formed there and written to the destination
// only after its length has been checked against the destination's
// capacity; so a result may share its variable with an operand, and nothing
// is written beyond a slot. Only the limbs of a number are read and only the
// limbs of a result written: whole words by single unaligned moves, the
// limbs of a top word that is not full in pieces of one or two limbs.

#include "tal/tal.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "tal/word_arithmetic.h"

namespace numbers {

using namespace tal_words;

namespace {

constexpr tal_slot<1> one_limb_constant(limb v)
{
    tal_slot<1> t;
    t.words[1] = v;
    return t;
}

constexpr limb max_length_word = 2 * tal_capacity;
constexpr int max_left_shift = limb_bits - 1;
constexpr int max_right_shift = limb_bits;
constexpr int chunk_bits = 2 * limb_bits;

// The limb count a valid length word gives.
inline int length_word_limbs(tal_cref a, const char* routine)
{
    const limb L = a.words[0];
    if (L < 2 || L > max_length_word || L % 2 != 0) [[unlikely]]
        tal_precondition_failed(routine, "invalid length word");
    return limb_count(L);
}

inline void check_top_limb(tal_cref a, int n, const char* routine)
{
    if (n > 1 && a.words[n] == 0) [[unlikely]]
        tal_precondition_failed(routine, "operand not in normal form");
}

// The limb count of an operand, after checking its length word and its
// normal form.
inline int operand_limbs(tal_cref a, const char* routine)
{
    const int n = length_word_limbs(a, routine);
    check_top_limb(a, n, routine);
    return n;
}

// As operand_limbs, for a number changed in place: it must also lie within
// its slot (checked before any limb is read).
inline int in_out_limbs(tal_ref a, const char* routine)
{
    const int n = length_word_limbs(a, routine);
    if (n > a.capacity) [[unlikely]]
        tal_precondition_failed(routine, "length word beyond the slot's capacity");
    check_top_limb(a, n, routine);
    return n;
}

inline void check_fits(int limbs, tal_ref dst, const char* routine)
{
    if (!tal_fits(limbs, dst)) [[unlikely]]
        tal_precondition_failed(routine, "result exceeds the destination's capacity");
}

// dst := the first n limbs of w, after checking that they fit.
void store_result(const word* w, int n, tal_ref dst, const char* routine)
{
    check_fits(n, dst, routine);
    store(w, n, dst.words);
}

void store_zero(tal_ref dst, const char* routine)
{
    check_fits(1, dst, routine);
    dst.words[0] = 2;
    dst.words[1] = 0;
}

// w[0 .. n-1] := w * 2^s, 0 <= s < 64; returns the bits shifted out.
word shift_words_left(word* w, int n, int s)
{
    if (s == 0) return 0;
    word out = 0;
    for (int i = 0; i < n; ++i) {
        const word x = w[i];
        w[i] = (x << s) | out;
        out = x >> (word_bits - s);
    }
    return out;
}

// w[0 .. n-1] := w div 2^s, 0 <= s < 64.
void shift_words_right(word* w, int n, int s)
{
    if (s == 0) return;
    for (int i = 0; i < n - 1; ++i) w[i] = (w[i] >> s) | (w[i + 1] << (word_bits - s));
    w[n - 1] >>= s;
}

// Division of x = r * 2^32 + (32 bits), r < d < 2^16, by multiplications
// with c = ceil(2^64 / d) in place of a division instruction (Lemire, Kaser
// and Kurz, "Faster remainder by direct computation", 2019). Both forms are
// exact for x < 2^48 and d <= 2^16, which such x satisfies; d = 1 is left to
// the callers (c would need 65 bits).
struct small_divisor {
    word d;
    word c;
    explicit small_divisor(limb divisor) : d(divisor), c(~word{0} / divisor + 1) {}

    // Returns (r * 2^32 + chunk) div d, r := the remainder.
    word step(word& r, word chunk) const
    {
        const word x = (r << chunk_bits) | chunk;
        const word q = high_word(dword{c} * x);
        r = x - q * d;
        return q;
    }

    // x mod d for x < 2^48: the fractional part c * x mod 2^64, times d, has
    // the remainder as its integer part.
    word mod(word x) const { return high_word(dword{c * x} * d); }

    word remainder(word r, word chunk) const { return mod((r << chunk_bits) | chunk); }
};

word limb_pair(const limb* x, int i) { return word{x[i]} | (word{x[i + 1]} << limb_bits); }

}  // namespace

namespace tal_words {

// A three-word accumulator for the column sums of product scanning.
struct accumulator {
    word low = 0, middle = 0, high = 0;

    // += x * y. Adding the whole double word at once lets the compilers use
    // one add-with-carry chain.
    void add_product(word x, word y)
    {
        const dword p = dword{x} * y;
        const dword sum = make_dword(middle, low) + p;
        high += static_cast<word>(sum < p);
        low = static_cast<word>(sum);
        middle = high_word(sum);
    }
    void next_column()
    {
        low = middle;
        middle = high;
        high = 0;
    }
};

// w[0 .. 2 N - 1] := x * y for N-word operands, the columns unrolled.
template <int N>
void multiply_square_words(const word* x, const word* y, word* w)
{
    accumulator acc;
#pragma GCC unroll 16
    for (int k = 0; k < 2 * N - 1; ++k) {
#pragma GCC unroll 16
        for (int j = k < N ? 0 : k - N + 1; j <= (k < N ? k : N - 1); ++j) acc.add_product(x[j], y[k - j]);
        w[k] = acc.low;
        acc.next_column();
    }
    w[2 * N - 1] = acc.low;
}

// w[0 .. nx + ny - 1] := x * y by product scanning: each product word is
// summed column by column in registers and written once. Operands of equal
// length from 2 to 8 words (factors of up to 32 limbs and their
// cofactors) take the unrolled form.
void multiply_words(const word* x, int nx, const word* y, int ny, word* w)
{
    // A one-word operand (a small prime, a short power) is the common case
    // of building a number from its factors: one row of products.
    if (nx == 1 || ny == 1) {
        const word* longer = nx == 1 ? y : x;
        const int n = nx == 1 ? ny : nx;
        const word m = nx == 1 ? x[0] : y[0];
        word carry = 0;
        for (int i = 0; i < n; ++i) w[i] = multiply_add(longer[i], m, carry, carry);
        w[n] = carry;
        return;
    }
    if (nx == ny) {
        switch (nx) {
            case 2: multiply_square_words<2>(x, y, w); return;
            case 3: multiply_square_words<3>(x, y, w); return;
            case 4: multiply_square_words<4>(x, y, w); return;
            case 5: multiply_square_words<5>(x, y, w); return;
            case 6: multiply_square_words<6>(x, y, w); return;
            case 7: multiply_square_words<7>(x, y, w); return;
            case 8: multiply_square_words<8>(x, y, w); return;
            default: break;
        }
    }
    accumulator acc;
    const int last = nx + ny - 1;
    for (int k = 0; k < last; ++k) {
        const int low = k < ny ? 0 : k - ny + 1;
        const int high = k < nx ? k : nx - 1;
        for (int j = low; j <= high; ++j) acc.add_product(x[j], y[k - j]);
        w[k] = acc.low;
        acc.next_column();
    }
    w[last] = acc.low;
}

}  // namespace tal_words

namespace {

// u[0 .. n-1] -= v * q; returns the word to subtract from u[n].
word submul_1(word* u, const word* v, int n, word q)
{
    word carry = 0;
    for (int i = 0; i < n; ++i) {
        word high;
        const word low = multiply_add(q, v[i], carry, high);
        const word t = u[i];
        u[i] = t - low;
        carry = high + static_cast<word>(t < low);
    }
    return carry;
}

// u[0 .. n-1] += v; returns the carry (0 or 1).
word add_n(word* u, const word* v, int n)
{
    word carry = 0;
    for (int i = 0; i < n; ++i) u[i] = add_with_carry(u[i], v[i], carry);
    return carry;
}

// Knuth's Algorithm D on 64-bit digits. v (n >= 2 words) is normalized (top
// bit set); u has m + n + 1 words, its top n words below v. Each quotient
// digit is the division of the top three words of the partial remainder by
// the top two of v, which is exact or one too large, and the rare excess is
// added back. q[0 .. m] := the quotient, u[0 .. n-1] := the remainder.
void divide_normalized(word* u, int m, const word* v, int n, word* q)
{
    const reciprocal_2 rc(v[n - 1], v[n - 2]);
    for (int j = m; j >= 0; --j) {
        word* window = u + j;
        const word u2 = window[n], u1 = window[n - 1], u0 = window[n - 2];
        word digit;
        if (u2 == rc.d1 && u1 == rc.d0) [[unlikely]] {
            // The partial remainder stays below v * 2^64, so the digit is
            // 2^64 - 1 and the subtraction leaves no borrow.
            digit = ~word{0};
            window[n] = u2 - submul_1(window, v, n, digit);
        } else {
            word r1, r0;
            digit = divide_3by2(u2, u1, u0, rc, r1, r0);
            const word borrow = submul_1(window, v, n - 2, digit);
            const word borrow0 = r0 < borrow;
            r0 -= borrow;
            const word borrow1 = r1 < borrow0;
            r1 -= borrow0;
            if (borrow1 != 0) [[unlikely]] {
                --digit;
                const word carry = add_n(window, v, n - 2);
                const dword r = make_dword(r1, r0) + make_dword(rc.d1, rc.d0) + carry;
                r1 = high_word(r);
                r0 = static_cast<word>(r);
            }
            window[n - 2] = r0;
            window[n - 1] = r1;
            window[n] = 0;
        }
        q[j] = digit;
    }
}

// (start * 2^(32 pairs) + the number whose limbs 2i, 2i + 1 form pair i) mod d,
// start < d, as K independent chains so that their multiplications overlap:
// segment s of L pairs (the top one also takes the pairs left over, after
// `start`) gives r_s, one more chain gives 2^(32 L) mod d, and the result is
// (sum of r_s * 2^(32 L s)) mod d.
template <int K>
word segmented_remainder(const limb* x, int pairs, word start, const small_divisor& sd)
{
    const int length = pairs / K;
    word r[K] = {};
    r[K - 1] = start;
    for (int i = pairs - 1; i >= K * length; --i) r[K - 1] = sd.remainder(r[K - 1], limb_pair(x, 2 * i));
    word power = 1;
    for (int k = length - 1; k >= 0; --k) {
        for (int s = 0; s < K; ++s) r[s] = sd.remainder(r[s], limb_pair(x, 2 * (s * length + k)));
        power = sd.remainder(power, 0);
    }
    // Each term is below 2^32, so the sum stays below 2^48.
    word sum = r[0];
    word segment_power = power;
    for (int s = 1; s < K; ++s) {
        sum += r[s] * segment_power;
        if (s + 1 < K) segment_power = sd.mod(segment_power * power);
    }
    return sd.mod(sum);
}

// Limb count from which tal_mod_small runs four chains: below it, the
// chains' set-up and combination cost more than they save.
constexpr int four_chain_limbs = 24;

}  // namespace

constinit const tal_slot<1> tal_zero = one_limb_constant(0);
constinit const tal_slot<1> tal_one = one_limb_constant(1);
constinit const tal_slot<1> tal_two = one_limb_constant(2);
constinit const tal_slot<1> tal_three = one_limb_constant(3);
constinit const tal_slot<1> tal_four = one_limb_constant(4);
constinit const tal_slot<1> tal_five = one_limb_constant(5);
constinit const tal_slot<1> tal_ten = one_limb_constant(10);

void tal_precondition_failed(const char* routine, const char* what)
{
    // What the program wrote before the fault stays in its files.
    tal_flush_outputs();
    std::fprintf(stderr, "tal: %s: %s\n", routine, what);
    std::fflush(stderr);
    std::abort();
}

void tal_set_small(limb v, tal_ref t)
{
    check_fits(1, t, "tal_set_small");
    t.words[0] = 2;
    t.words[1] = v;
}

void tal_copy(tal_cref src, tal_ref dst)
{
    const int n = operand_limbs(src, "tal_copy");
    check_fits(n, dst, "tal_copy");
    if (src.words != dst.words) std::memmove(dst.words, src.words, sizeof(limb) * static_cast<std::size_t>(n + 1));
}

int tal_compare(tal_cref a, tal_cref b)
{
    const int na = operand_limbs(a, "tal_compare");
    const int nb = operand_limbs(b, "tal_compare");
    if (na != nb) return na > nb ? 1 : -1;
    if (a.words == b.words) return 0;
    const limb* x = a.words + 1;
    const limb* y = b.words + 1;
    const word xt = top_word(x, na), yt = top_word(y, na);
    if (xt != yt) return xt > yt ? 1 : -1;
    for (int i = full_words(na) - 1; i >= 0; --i) {
        const word xw = full_word(x, i), yw = full_word(y, i);
        if (xw != yw) return xw > yw ? 1 : -1;
    }
    return 0;
}

void tal_add(tal_cref a, tal_cref b, tal_ref c)
{
    static constexpr const char* routine = "tal_add";
    int na = operand_limbs(a, routine);
    int nb = operand_limbs(b, routine);
    if (na < nb) {
        std::swap(a, b);
        std::swap(na, nb);
    }
    word x[max_words], y[max_words];
    const int nwa = load(a.words + 1, na, x);
    const int nwb = load(b.words + 1, nb, y);
    word carry = 0;
    for (int i = 0; i < nwa; ++i) x[i] = add_with_carry(x[i], i < nwb ? y[i] : 0, carry);
    x[nwa] = carry;
    store_result(x, significant_limbs(x, nwa + 1), c, routine);
}

void tal_sub(tal_cref a, tal_cref b, tal_ref c)
{
    static constexpr const char* routine = "tal_sub";
    const int na = operand_limbs(a, routine);
    const int nb = operand_limbs(b, routine);
    if (nb > na) tal_precondition_failed(routine, "a < b");
    word x[max_words], y[max_words];
    const int nwa = load(a.words + 1, na, x);
    const int nwb = load(b.words + 1, nb, y);
    word borrow = 0;
    for (int i = 0; i < nwa; ++i) x[i] = subtract_with_borrow(x[i], i < nwb ? y[i] : 0, borrow);
    if (borrow != 0) tal_precondition_failed(routine, "a < b");
    store_result(x, significant_limbs(x, nwa), c, routine);
}

void tal_mul_small(limb m, tal_cref a, tal_ref c)
{
    static constexpr const char* routine = "tal_mul_small";
    const int na = operand_limbs(a, routine);
    if (m == 0) {
        store_zero(c, routine);
        return;
    }
    word x[max_words];
    const int nw = load(a.words + 1, na, x);
    word carry = 0;
    for (int i = 0; i < nw; ++i) x[i] = multiply_add(x[i], m, carry, carry);
    x[nw] = carry;
    store_result(x, significant_limbs(x, nw + 1), c, routine);
}

void tal_mul(tal_cref a, tal_cref b, tal_ref c)
{
    static constexpr const char* routine = "tal_mul";
    const int na = operand_limbs(a, routine);
    const int nb = operand_limbs(b, routine);
    if (tal_is_zero(a) || tal_is_zero(b)) {
        store_zero(c, routine);
        return;
    }
    word x[max_words], y[max_words], w[max_product_words];
    const int nwa = load(a.words + 1, na, x);
    const int nwb = load(b.words + 1, nb, y);
    multiply_words(x, nwa, y, nwb, w);
    store_result(w, significant_limbs(w, nwa + nwb), c, routine);
}

limb tal_divmod_small(tal_ref a, limb d)
{
    static constexpr const char* routine = "tal_divmod_small";
    const int n = in_out_limbs(a, routine);
    if (d == 0) tal_precondition_failed(routine, "zero divisor");
    if (d == 1) return 0;
    limb* x = a.words + 1;
    const small_divisor sd(d);
    word r = 0;
    int i = n;
    if (i % 2 != 0) {
        --i;
        x[i] = static_cast<limb>(sd.step(r, x[i]));
    }
    while (i > 0) {
        i -= 2;
        const word q = sd.step(r, limb_pair(x, i));
        x[i] = static_cast<limb>(q);
        x[i + 1] = static_cast<limb>(q >> limb_bits);
    }
    // The quotient of a normalized number by d < 65536 loses at most one limb.
    if (n > 1 && x[n - 1] == 0) a.words[0] = static_cast<limb>(a.words[0] - 2);
    return static_cast<limb>(r);
}

limb tal_mod_small(tal_cref a, limb d)
{
    static constexpr const char* routine = "tal_mod_small";
    const int n = operand_limbs(a, routine);
    if (d == 0) tal_precondition_failed(routine, "zero divisor");
    if (d == 1) return 0;
    const limb* x = a.words + 1;
    const small_divisor sd(d);
    // An odd top limb starts the remainder; then limb pairs from the top.
    if (n >= four_chain_limbs) {
        const word start = n % 2 != 0 ? sd.mod(x[n - 1]) : 0;
        return static_cast<limb>(segmented_remainder<4>(x, n / 2, start, sd));
    }
    word r = 0;
    int i = n;
    if (i % 2 != 0) {
        --i;
        r = sd.mod(x[i]);
    }
    while (i > 0) {
        i -= 2;
        r = sd.remainder(r, limb_pair(x, i));
    }
    return static_cast<limb>(r);
}

void tal_divmod(tal_cref a, tal_cref b, tal_ref q, tal_ref r)
{
    static constexpr const char* routine = "tal_divmod";
    const int na = operand_limbs(a, routine);
    const int nb = operand_limbs(b, routine);
    if (tal_is_zero(b)) tal_precondition_failed(routine, "zero divisor");
    if (q.words == r.words) tal_precondition_failed(routine, "quotient and remainder are the same variable");

    word u[max_words + 1], v[max_words];
    word qw[max_words] = {};
    const int nwa = load(a.words + 1, na, u);
    const int nwb = load(b.words + 1, nb, v);
    int nqw = 0;
    int nrw = 0;

    if (na < nb || (na == nb && tal_compare(a, b) < 0)) {
        qw[0] = 0;
        nqw = 1;
        nrw = nwa;
    } else if (nwb == 1) {
        // One-word divisor: normalize it, divide word by word from the top.
        const int s = std::countl_zero(v[0]);
        const reciprocal rc(v[0] << s);
        word rem = shift_words_left(u, nwa, s);
        for (int i = nwa - 1; i >= 0; --i) qw[i] = divide_2by1(rem, u[i], rc, rem);
        nqw = nwa;
        u[0] = rem >> s;
        nrw = 1;
    } else {
        // Normalize so that the divisor's top bit is set; the dividend gains
        // a word for the bits shifted out.
        const int s = std::countl_zero(v[nwb - 1]);
        shift_words_left(v, nwb, s);
        u[nwa] = shift_words_left(u, nwa, s);
        divide_normalized(u, nwa - nwb, v, nwb, qw);
        nqw = nwa - nwb + 1;
        shift_words_right(u, nwb, s);
        nrw = nwb;
    }

    const int nq = significant_limbs(qw, nqw);
    const int nr = significant_limbs(u, nrw);
    check_fits(nq, q, routine);
    check_fits(nr, r, routine);
    store(qw, nq, q.words);
    store(u, nr, r.words);
}

void tal_shift_left(tal_ref a, int k)
{
    static constexpr const char* routine = "tal_shift_left";
    const int n = in_out_limbs(a, routine);
    if (k < 0 || k > max_left_shift) tal_precondition_failed(routine, "shift count out of range");
    word w[max_words];
    const int nw = load(a.words + 1, n, w);
    w[nw] = shift_words_left(w, nw, k);
    store_result(w, significant_limbs(w, nw + 1), a, routine);
}

void tal_shift_right(tal_ref a, int k)
{
    static constexpr const char* routine = "tal_shift_right";
    const int n = in_out_limbs(a, routine);
    if (k < 0 || k > max_right_shift) tal_precondition_failed(routine, "shift count out of range");
    if (k == 0) return;
    word w[max_words];
    const int nw = load(a.words + 1, n, w);
    shift_words_right(w, nw, k);
    store(w, significant_limbs(w, nw), a.words);
}

void divide_limb_pair(limb hi, limb lo, limb d, limb& q, limb& r)
{
    if (hi >= d) tal_precondition_failed("divide_limb_pair", "high limb not below the divisor");
    const std::uint32_t x = (std::uint32_t{hi} << limb_bits) | lo;
    q = static_cast<limb>(x / d);
    r = static_cast<limb>(x % d);
}

limb leading_zero_bits(limb w)
{
    if (w == 0) tal_precondition_failed("leading_zero_bits", "zero word");
    return static_cast<limb>(std::countl_zero(w));
}

}  // namespace numbers
