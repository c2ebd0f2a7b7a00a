// The arithmetic kernel. Operands are read into local 64-bit words (four
// limbs each), the result is formed there and written to the destination
// only after its length has been checked against the destination's
// capacity; so a result may share its variable with an operand, and nothing
// is written beyond a slot.

#include "tal/tal.h"

#include <bit>
#include <cstdio>
#include <cstdlib>

#include "platform/text_file.h"
#include "tal/word_arithmetic.h"

using namespace tal_words;

namespace {

constexpr tal_slot<1> one_limb_constant(limb v) {
    tal_slot<1> t;
    t.words[1] = v;
    return t;
}

constexpr limb max_length_word = 2 * tal_capacity;
constexpr int max_left_shift = limb_bits - 1;
constexpr int max_right_shift = limb_bits;

// The limb count a valid length word gives.
inline int length_word_limbs(tal_cref a, const char* routine) {
    const limb L = a.words[0];
    if (L < 2 || L > max_length_word || L % 2 != 0) tal_precondition_failed(routine, "invalid length word");
    return limb_count(L);
}

void check_top_limb(tal_cref a, int n, const char* routine) {
    if (n > 1 && a.words[n] == 0) tal_precondition_failed(routine, "operand not in normal form");
}

// The limb count of an operand, after checking its length word and its
// normal form.
inline int operand_limbs(tal_cref a, const char* routine) {
    const int n = length_word_limbs(a, routine);
    check_top_limb(a, n, routine);
    return n;
}

// As operand_limbs, for a number changed in place: it must also lie within
// its slot (checked before any limb is read).
int in_out_limbs(tal_ref a, const char* routine) {
    const int n = length_word_limbs(a, routine);
    if (n > a.capacity) tal_precondition_failed(routine, "length word beyond the slot's capacity");
    check_top_limb(a, n, routine);
    return n;
}

void check_fits(int limbs, tal_ref dst, const char* routine) {
    if (!tal_fits(limbs, dst)) tal_precondition_failed(routine, "result exceeds the destination's capacity");
}

// dst := the first n limbs of w, after checking that they fit.
void store_result(const word* w, int n, tal_ref dst, const char* routine) {
    check_fits(n, dst, routine);
    store(w, n, dst.words);
}

void store_zero(tal_ref dst, const char* routine) {
    check_fits(1, dst, routine);
    dst.words[0] = 2;
    dst.words[1] = 0;
}

// w[0 .. n-1] := w * 2^s, 0 <= s < 64; returns the bits shifted out.
word shift_words_left(word* w, int n, int s) {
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
void shift_words_right(word* w, int n, int s) {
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
    word step(word& r, word chunk) const {
        const word x = (r << 32) | chunk;
        const word q = high_word(dword{c} * x);
        r = x - q * d;
        return q;
    }

    // (r * 2^32 + chunk) mod d: the fractional part c * x mod 2^64, times d,
    // has the remainder as its integer part.
    word remainder(word r, word chunk) const {
        const word fraction = c * ((r << 32) | chunk);
        return high_word(dword{fraction} * d);
    }
};

// w[0 .. n-1] := x * y; returns the carry word.
word mul_1(word* w, const word* x, int n, word y) {
    word carry = 0;
    for (int i = 0; i < n; ++i) {
        const dword p = dword{x[i]} * y + carry;
        w[i] = static_cast<word>(p);
        carry = high_word(p);
    }
    return carry;
}

// w[0 .. n-1] += x * y; returns the carry word.
word addmul_1(word* w, const word* x, int n, word y) {
    word carry = 0;
    for (int i = 0; i < n; ++i) {
        const dword p = dword{x[i]} * y + w[i] + carry;
        w[i] = static_cast<word>(p);
        carry = high_word(p);
    }
    return carry;
}

// u[0 .. n-1] -= v * q; returns the word to subtract from u[n].
word submul_1(word* u, const word* v, int n, word q) {
    word carry = 0;
    const word* const end = v + n;
    while (v != end) {
        const dword p = dword{q} * *v++ + carry;
        const word lo = static_cast<word>(p);
        const word t = *u;
        *u++ = t - lo;
        carry = high_word(p) + (t < lo);
    }
    return carry;
}

// u[0 .. n-1] += v; returns the carry (0 or 1).
word add_n(word* u, const word* v, int n) {
    word carry = 0;
    for (int i = 0; i < n; ++i) {
        const dword sum = dword{u[i]} + v[i] + carry;
        u[i] = static_cast<word>(sum);
        carry = high_word(sum);
    }
    return carry;
}

word limb_pair(const limb* x, int i) { return word{x[i]} | (word{x[i + 1]} << limb_bits); }

}  // namespace

constinit const tal_slot<1> tal_zero = one_limb_constant(0);
constinit const tal_slot<1> tal_one = one_limb_constant(1);
constinit const tal_slot<1> tal_two = one_limb_constant(2);
constinit const tal_slot<1> tal_three = one_limb_constant(3);
constinit const tal_slot<1> tal_four = one_limb_constant(4);
constinit const tal_slot<1> tal_five = one_limb_constant(5);
constinit const tal_slot<1> tal_ten = one_limb_constant(10);

void tal_precondition_failed(const char* routine, const char* what) {
    // What the program wrote before the fault stays in its files.
    text_writer::flush_all_quietly();
    std::fprintf(stderr, "tal: %s: %s\n", routine, what);
    std::fflush(stderr);
    std::abort();
}

void tal_set_small(limb v, tal_ref t) {
    check_fits(1, t, "tal_set_small");
    t.words[0] = 2;
    t.words[1] = v;
}

void tal_copy(tal_cref src, tal_ref dst) {
    const int n = operand_limbs(src, "tal_copy");
    check_fits(n, dst, "tal_copy");
    if (src.words != dst.words) {
        for (int i = 0; i <= n; ++i) dst.words[i] = src.words[i];
    }
}

int tal_compare(tal_cref a, tal_cref b) {
    const int na = operand_limbs(a, "tal_compare");
    const int nb = operand_limbs(b, "tal_compare");
    if (na != nb) return na > nb ? 1 : -1;
    for (int i = na; i >= 1; --i) {
        if (a.words[i] != b.words[i]) return a.words[i] > b.words[i] ? 1 : -1;
    }
    return 0;
}

void tal_add(tal_cref a, tal_cref b, tal_ref c) {
    static constexpr const char* routine = "tal_add";
    const int na = operand_limbs(a, routine);
    const int nb = operand_limbs(b, routine);
    word x[max_words], y[max_words];
    const int nwa = load(a.words + 1, na, x);
    const int nwb = load(b.words + 1, nb, y);
    const int nw = nwa > nwb ? nwa : nwb;
    for (int i = nwa; i < nw; ++i) x[i] = 0;
    for (int i = nwb; i < nw; ++i) y[i] = 0;
    word carry = 0;
    for (int i = 0; i < nw; ++i) {
        const word s = x[i] + carry;
        carry = s < carry;
        x[i] = s + y[i];
        carry += x[i] < s;
    }
    x[nw] = carry;
    store_result(x, significant_limbs(x, nw + 1), c, routine);
}

void tal_sub(tal_cref a, tal_cref b, tal_ref c) {
    static constexpr const char* routine = "tal_sub";
    const int na = operand_limbs(a, routine);
    const int nb = operand_limbs(b, routine);
    if (nb > na) tal_precondition_failed(routine, "a < b");
    word x[max_words], y[max_words];
    const int nwa = load(a.words + 1, na, x);
    const int nwb = load(b.words + 1, nb, y);
    for (int i = nwb; i < nwa; ++i) y[i] = 0;
    word borrow = 0;
    for (int i = 0; i < nwa; ++i) {
        const word t = x[i];
        const word d = t - y[i];
        const word r = d - borrow;
        borrow = (t < y[i]) | (d < borrow);
        x[i] = r;
    }
    if (borrow != 0) tal_precondition_failed(routine, "a < b");
    store_result(x, significant_limbs(x, nwa), c, routine);
}

void tal_mul_small(limb m, tal_cref a, tal_ref c) {
    static constexpr const char* routine = "tal_mul_small";
    const int na = operand_limbs(a, routine);
    if (m == 0) {
        store_zero(c, routine);
        return;
    }
    word x[max_words];
    const int nw = load(a.words + 1, na, x);
    word carry = 0;
    for (int i = 0; i < nw; ++i) {
        const dword p = dword{x[i]} * m + carry;
        x[i] = static_cast<word>(p);
        carry = high_word(p);
    }
    x[nw] = carry;
    store_result(x, significant_limbs(x, nw + 1), c, routine);
}

void tal_mul(tal_cref a, tal_cref b, tal_ref c) {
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
    w[nwa] = mul_1(w, x, nwa, y[0]);
    for (int j = 1; j < nwb; ++j) w[j + nwa] = addmul_1(w + j, x, nwa, y[j]);
    store_result(w, significant_limbs(w, nwa + nwb), c, routine);
}

limb tal_divmod_small(tal_ref a, limb d) {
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

limb tal_mod_small(tal_cref a, limb d) {
    static constexpr const char* routine = "tal_mod_small";
    const int n = operand_limbs(a, routine);
    if (d == 0) tal_precondition_failed(routine, "zero divisor");
    if (d == 1) return 0;
    const limb* x = a.words + 1;
    const small_divisor sd(d);
    word r = 0;
    int i = n;
    if (i % 2 != 0) {
        --i;
        r = sd.remainder(0, x[i]);
    }
    while (i > 0) {
        i -= 2;
        r = sd.remainder(r, limb_pair(x, i));
    }
    return static_cast<limb>(r);
}

void tal_divmod(tal_cref a, tal_cref b, tal_ref q, tal_ref r) {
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
    word* rw = u;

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
        // Knuth's Algorithm D on 64-bit digits: normalize so that the
        // divisor's top bit is set, estimate each quotient digit from the top
        // two digits of the partial remainder and correct it with the
        // divisor's second digit, then multiply, subtract and add back in
        // the rare case that the estimate was still one too large.
        const int s = std::countl_zero(v[nwb - 1]);
        shift_words_left(v, nwb, s);
        u[nwa] = shift_words_left(u, nwa, s);
        const int n = nwb;
        const int m = nwa - nwb;
        const word vtop = v[n - 1];
        const word vnext = v[n - 2];
        const reciprocal rc(vtop);
        for (int j = m; j >= 0; --j) {
            const word u2 = u[j + n];
            const word u1 = u[j + n - 1];
            const word u0 = u[j + n - 2];
            word qhat;
            word rhat;
            bool rhat_overflow = false;
            if (u2 >= vtop) {
                qhat = ~word{0};
                rhat = u1 + vtop;
                rhat_overflow = rhat < u1;
            } else {
                qhat = divide_2by1(u2, u1, rc, rhat);
            }
            while (!rhat_overflow && dword{qhat} * vnext > ((dword{rhat} << word_bits) | u0)) {
                --qhat;
                rhat += vtop;
                rhat_overflow = rhat < vtop;
            }
            const word borrow = submul_1(u + j, v, n, qhat);
            const word top = u[j + n];
            u[j + n] = top - borrow;
            if (top < borrow) [[unlikely]] {
                --qhat;
                u[j + n] += add_n(u + j, v, n);
            }
            qw[j] = qhat;
        }
        nqw = m + 1;
        shift_words_right(u, n, s);
        nrw = n;
    }

    const int nq = significant_limbs(qw, nqw);
    const int nr = significant_limbs(rw, nrw);
    check_fits(nq, q, routine);
    check_fits(nr, r, routine);
    store(qw, nq, q.words);
    store(rw, nr, r.words);
}

void tal_shift_left(tal_ref a, int k) {
    static constexpr const char* routine = "tal_shift_left";
    const int n = in_out_limbs(a, routine);
    if (k < 0 || k > max_left_shift) tal_precondition_failed(routine, "shift count out of range");
    word w[max_words];
    const int nw = load(a.words + 1, n, w);
    w[nw] = shift_words_left(w, nw, k);
    store_result(w, significant_limbs(w, nw + 1), a, routine);
}

void tal_shift_right(tal_ref a, int k) {
    static constexpr const char* routine = "tal_shift_right";
    const int n = in_out_limbs(a, routine);
    if (k < 0 || k > max_right_shift) tal_precondition_failed(routine, "shift count out of range");
    if (k == 0) return;
    word w[max_words];
    const int nw = load(a.words + 1, n, w);
    shift_words_right(w, nw, k);
    store(w, significant_limbs(w, nw), a.words);
}

void divide_limb_pair(limb hi, limb lo, limb d, limb& q, limb& r) {
    if (hi >= d) tal_precondition_failed("divide_limb_pair", "high limb not below the divisor");
    const std::uint32_t x = (std::uint32_t{hi} << limb_bits) | lo;
    q = static_cast<limb>(x / d);
    r = static_cast<limb>(x % d);
}

limb leading_zero_bits(limb w) {
    if (w == 0) tal_precondition_failed("leading_zero_bits", "zero word");
    return static_cast<limb>(std::countl_zero(w));
}
