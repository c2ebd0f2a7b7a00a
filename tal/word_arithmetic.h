#pragma once
// Internal to the number library: the limbs of a number processed as 64-bit
// words (four limbs to a word, in memory order on a little-endian host) with
// 128-bit intermediates, and division by an invariant normalized divisor of
// one or two words with a precomputed reciprocal (Moller and Granlund,
// "Improved division by invariant integers", 2011). The 16-bit layout stays
// the interface; these helpers only make the loops shorter.

#include <bit>
#include <cstdint>
#include <cstring>

#include "tal/limb.h"

namespace numbers {

namespace tal_words {

using word = std::uint64_t;

constexpr int word_bits = 64;
constexpr int limbs_per_word = word_bits / limb_bits;

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 dword;
#else
// Unsigned 128-bit arithmetic for compilers without a native type: the
// operations the library uses, with the same wrap-around semantics.
class dword {
public:
    constexpr dword() = default;
    constexpr dword(word low) : lo_(low) {}
    constexpr explicit operator word() const { return lo_; }
    constexpr explicit operator long double() const
    {
        constexpr long double two_64 = 18446744073709551616.0L;
        return static_cast<long double>(hi_) * two_64 + static_cast<long double>(lo_);
    }

    friend constexpr dword operator+(dword a, dword b)
    {
        const word lo = a.lo_ + b.lo_;
        return make(a.hi_ + b.hi_ + (lo < a.lo_), lo);
    }
    friend constexpr dword operator-(dword a, dword b) { return make(a.hi_ - b.hi_ - (a.lo_ < b.lo_), a.lo_ - b.lo_); }
    friend constexpr dword operator*(dword a, dword b)
    {
        dword p = wide_product(a.lo_, b.lo_);
        p.hi_ += a.lo_ * b.hi_ + a.hi_ * b.lo_;
        return p;
    }
    friend constexpr dword operator/(dword a, dword b) { return divide(a, b, nullptr); }
    friend constexpr dword operator%(dword a, dword b)
    {
        dword r;
        divide(a, b, &r);
        return r;
    }
    friend constexpr dword operator<<(dword a, int s)
    {
        if (s == 0) return a;
        if (s >= word_bits) return make(a.lo_ << (s - word_bits), 0);
        return make((a.hi_ << s) | (a.lo_ >> (word_bits - s)), a.lo_ << s);
    }
    friend constexpr dword operator>>(dword a, int s)
    {
        if (s == 0) return a;
        if (s >= word_bits) return make(0, a.hi_ >> (s - word_bits));
        return make(a.hi_ >> s, (a.lo_ >> s) | (a.hi_ << (word_bits - s)));
    }
    friend constexpr dword operator|(dword a, dword b) { return make(a.hi_ | b.hi_, a.lo_ | b.lo_); }
    friend constexpr dword operator&(dword a, dword b) { return make(a.hi_ & b.hi_, a.lo_ & b.lo_); }
    friend constexpr dword operator~(dword a) { return make(~a.hi_, ~a.lo_); }
    friend constexpr bool operator==(dword a, dword b) { return a.hi_ == b.hi_ && a.lo_ == b.lo_; }
    friend constexpr bool operator<(dword a, dword b) { return a.hi_ != b.hi_ ? a.hi_ < b.hi_ : a.lo_ < b.lo_; }
    friend constexpr bool operator>(dword a, dword b) { return b < a; }
    friend constexpr bool operator<=(dword a, dword b) { return !(b < a); }
    friend constexpr bool operator>=(dword a, dword b) { return !(a < b); }
    dword& operator+=(dword b) { return *this = *this + b; }
    dword& operator-=(dword b) { return *this = *this - b; }
    dword& operator*=(dword b) { return *this = *this * b; }
    dword& operator<<=(int s) { return *this = *this << s; }
    dword& operator>>=(int s) { return *this = *this >> s; }
    dword& operator|=(dword b) { return *this = *this | b; }

private:
    word hi_ = 0;
    word lo_ = 0;

    static constexpr dword make(word hi, word lo)
    {
        dword d;
        d.hi_ = hi;
        d.lo_ = lo;
        return d;
    }
    static constexpr dword wide_product(word x, word y)
    {
        constexpr word half_mask = 0xFFFFFFFFu;
        const word x0 = x & half_mask, x1 = x >> 32, y0 = y & half_mask, y1 = y >> 32;
        const word p00 = x0 * y0, p01 = x0 * y1, p10 = x1 * y0, p11 = x1 * y1;
        const word middle = (p00 >> 32) + (p01 & half_mask) + (p10 & half_mask);
        return make(p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & half_mask));
    }
    // Bit by bit: only the precomputations of a reciprocal divide.
    static constexpr dword divide(dword a, dword b, dword* remainder)
    {
        dword q, r;
        for (int i = 2 * word_bits - 1; i >= 0; --i) {
            r = (r << 1) | ((a >> i) & dword{1});
            q = q << 1;
            if (r >= b) {
                r = r - b;
                q = q | dword{1};
            }
        }
        if (remainder != nullptr) *remainder = r;
        return q;
    }
};
#endif

// Limb counts are never negative; unsigned arithmetic spares the
// corrections that signed division and remainder need.
constexpr int full_words(int limbs) { return static_cast<int>(static_cast<unsigned>(limbs) / limbs_per_word); }
constexpr int top_limbs(int limbs) { return static_cast<int>(static_cast<unsigned>(limbs) % limbs_per_word); }
constexpr int words_for(int limbs) { return full_words(limbs + limbs_per_word - 1); }

// Words of a full number plus one for a carry or a normalization shift.
constexpr int max_words = words_for(tal_capacity) + 1;
// Words of the product of two full numbers.
constexpr int max_product_words = 2 * words_for(tal_capacity);

constexpr word high_word(dword x) { return static_cast<word>(x >> word_bits); }
constexpr dword make_dword(word hi, word lo) { return (dword{hi} << word_bits) | lo; }

// x + y + carry (carry 0 or 1); carry := the carry out. Word-sized carries
// keep the compilers' add-with-carry chains in registers.
inline word add_with_carry(word x, word y, word& carry)
{
    const word s = x + carry;
    const word r = s + y;
    carry = static_cast<word>(s < carry) + static_cast<word>(r < y);
    return r;
}

// x - y - borrow (borrow 0 or 1); borrow := the borrow out.
inline word subtract_with_borrow(word x, word y, word& borrow)
{
    const word d = x - y;
    const word r = d - borrow;
    borrow = static_cast<word>(x < y) + static_cast<word>(d < borrow);
    return r;
}

// The low word of x * y + addend; high := the high word (no overflow:
// (2^64 - 1)^2 + 2^64 - 1 < 2^128).
inline word multiply_add(word x, word y, word addend, word& high)
{
    const dword p = dword{x} * y;
    const word low = static_cast<word>(p) + addend;
    high = high_word(p) + static_cast<word>(low < addend);
    return low;
}

// The four limbs from p as a word.
inline word word_at(const limb* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        word w;
        std::memcpy(&w, p, sizeof w);
        return w;
    } else {
        return word{p[0]} | (word{p[1]} << limb_bits) | (word{p[2]} << (2 * limb_bits)) |
               (word{p[3]} << (3 * limb_bits));
    }
}

inline void put_word_at(limb* p, word w)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &w, sizeof w);
    } else {
        for (int k = 0; k < limbs_per_word; ++k) p[k] = static_cast<limb>(w >> (limb_bits * k));
    }
}

// Word i of a limb array: limbs 4i .. 4i + 3, all of which must exist.
inline word full_word(const limb* limbs, int i) { return word_at(limbs + limbs_per_word * i); }

inline void put_full_word(limb* limbs, int i, word w) { put_word_at(limbs + limbs_per_word * i, w); }

// The value of the limbs of an n-limb array above its last full word (0 when
// n is a multiple of four); only limbs below n are read. Two limbs are read
// as one 32-bit piece: top_word and put_top_word use the same pieces, so a
// top word written by one call is read by the next straight from the store
// buffer.
inline word top_word(const limb* limbs, int n)
{
    const limb* p = limbs + n - top_limbs(n);
    switch (top_limbs(n)) {
        case 1: return p[0];
        case 2: {
            std::uint32_t pair;
            std::memcpy(&pair, p, sizeof pair);
            return std::endian::native == std::endian::little ? pair : word{p[0]} | (word{p[1]} << limb_bits);
        }
        case 3: {
            std::uint32_t pair;
            std::memcpy(&pair, p, sizeof pair);
            const word low = std::endian::native == std::endian::little ? pair : word{p[0]} | (word{p[1]} << limb_bits);
            return low | (word{p[2]} << (2 * limb_bits));
        }
        default: return 0;
    }
}

// Writes the limbs of an n-limb array above its last full word from w.
inline void put_top_word(limb* limbs, int n, word w)
{
    limb* p = limbs + n - top_limbs(n);
    switch (top_limbs(n)) {
        case 1: p[0] = static_cast<limb>(w); break;
        case 2:
        case 3:
            if constexpr (std::endian::native == std::endian::little) {
                const auto pair = static_cast<std::uint32_t>(w);
                std::memcpy(p, &pair, sizeof pair);
            } else {
                p[0] = static_cast<limb>(w);
                p[1] = static_cast<limb>(w >> limb_bits);
            }
            if (top_limbs(n) == 3) p[2] = static_cast<limb>(w >> (2 * limb_bits));
            break;
        default: break;
    }
}

// Full words moved one by one in a case of their own: those of a number
// below 2^960. Words above them, of the longer numbers only, move in a loop.
constexpr int unrolled_words = 15;

// out[0 .. words_for(n) - 1] := the n limbs, the unused limbs of the top word
// 0. Returns the number of words. One 8-byte move a word, each in a case of
// its own: a loop would be turned into a string move or into 16-byte moves,
// and a 16-byte load of words just written by 8-byte stores (or the other
// way round) waits until the stores have reached the cache.
inline int load(const limb* limbs, int n, word* out)
{
    const int full = full_words(n);
    int cased = full;
    if (full > unrolled_words) [[unlikely]] {
        for (int i = unrolled_words; i < full; ++i) out[i] = full_word(limbs, i);
        cased = unrolled_words;
    }
    switch (cased) {
        case 15: out[14] = full_word(limbs, 14); [[fallthrough]];
        case 14: out[13] = full_word(limbs, 13); [[fallthrough]];
        case 13: out[12] = full_word(limbs, 12); [[fallthrough]];
        case 12: out[11] = full_word(limbs, 11); [[fallthrough]];
        case 11: out[10] = full_word(limbs, 10); [[fallthrough]];
        case 10: out[9] = full_word(limbs, 9); [[fallthrough]];
        case 9: out[8] = full_word(limbs, 8); [[fallthrough]];
        case 8: out[7] = full_word(limbs, 7); [[fallthrough]];
        case 7: out[6] = full_word(limbs, 6); [[fallthrough]];
        case 6: out[5] = full_word(limbs, 5); [[fallthrough]];
        case 5: out[4] = full_word(limbs, 4); [[fallthrough]];
        case 4: out[3] = full_word(limbs, 3); [[fallthrough]];
        case 3: out[2] = full_word(limbs, 2); [[fallthrough]];
        case 2: out[1] = full_word(limbs, 1); [[fallthrough]];
        case 1: out[0] = full_word(limbs, 0); [[fallthrough]];
        default: break;
    }
    if (top_limbs(n) == 0) return full;
    out[full] = top_word(limbs, n);
    return full + 1;
}

// The length word and the first n limbs of w into the slot `words`; only
// those n + 1 words are written, as load reads them.
inline void store(const word* w, int n, limb* words)
{
    words[0] = static_cast<limb>(2 * n);
    limb* limbs = words + 1;
    const int full = full_words(n);
    int cased = full;
    if (full > unrolled_words) [[unlikely]] {
        for (int i = unrolled_words; i < full; ++i) put_full_word(limbs, i, w[i]);
        cased = unrolled_words;
    }
    switch (cased) {
        case 15: put_full_word(limbs, 14, w[14]); [[fallthrough]];
        case 14: put_full_word(limbs, 13, w[13]); [[fallthrough]];
        case 13: put_full_word(limbs, 12, w[12]); [[fallthrough]];
        case 12: put_full_word(limbs, 11, w[11]); [[fallthrough]];
        case 11: put_full_word(limbs, 10, w[10]); [[fallthrough]];
        case 10: put_full_word(limbs, 9, w[9]); [[fallthrough]];
        case 9: put_full_word(limbs, 8, w[8]); [[fallthrough]];
        case 8: put_full_word(limbs, 7, w[7]); [[fallthrough]];
        case 7: put_full_word(limbs, 6, w[6]); [[fallthrough]];
        case 6: put_full_word(limbs, 5, w[5]); [[fallthrough]];
        case 5: put_full_word(limbs, 4, w[4]); [[fallthrough]];
        case 4: put_full_word(limbs, 3, w[3]); [[fallthrough]];
        case 3: put_full_word(limbs, 2, w[2]); [[fallthrough]];
        case 2: put_full_word(limbs, 1, w[1]); [[fallthrough]];
        case 1: put_full_word(limbs, 0, w[0]); [[fallthrough]];
        default: break;
    }
    if (top_limbs(n) != 0) put_top_word(limbs, n, w[full]);
}

// Number of limbs of a word value (zero has one).
inline int word_limbs(word w)
{
    const int bits = std::bit_width(w);
    return bits == 0 ? 1 : (bits + limb_bits - 1) / limb_bits;
}

// Number of limbs of the value in w[0 .. nw - 1] in normal form (zero has one).
inline int significant_limbs(const word* w, int nw)
{
    while (nw > 1 && w[nw - 1] == 0) --nw;
    return (nw - 1) * limbs_per_word + word_limbs(w[nw - 1]);
}

// w[0 .. nx + ny - 1] := x * y (nx, ny >= 1; w distinct from x and y).
void multiply_words(const word* x, int nx, const word* y, int ny, word* w);

// A normalized divisor (top bit set) with its reciprocal
// v = floor((2^128 - 1) / d) - 2^64.
struct reciprocal {
    word d;
    word v;
    explicit reciprocal(word normalized_divisor)
        : d(normalized_divisor), v(static_cast<word>(make_dword(~normalized_divisor, ~word{0}) / normalized_divisor))
    {}
};

// (u1 * 2^64 + u0) div d; r := the remainder. Requires u1 < d.
inline word divide_2by1(word u1, word u0, const reciprocal& rc, word& r)
{
    dword q = dword{rc.v} * u1;
    q += make_dword(u1, u0);
    word q1 = high_word(q) + 1;
    const word q0 = static_cast<word>(q);
    word rem = u0 - q1 * rc.d;
    // Taken about half the time: masks, not a branch that is mispredicted.
    const word adjust = word{0} - static_cast<word>(rem > q0);
    q1 += adjust;
    rem += rc.d & adjust;
    if (rem >= rc.d) [[unlikely]] {
        ++q1;
        rem -= rc.d;
    }
    r = rem;
    return q1;
}

// A normalized two-word divisor d1 * 2^64 + d0 (top bit of d1 set) with its
// reciprocal v = floor((2^192 - 1) / (d1 * 2^64 + d0)) - 2^64, derived from
// the reciprocal of d1.
struct reciprocal_2 {
    word d1;
    word d0;
    word v;
    reciprocal_2(word high, word low) : d1(high), d0(low), v(reciprocal(high).v)
    {
        word p = d1 * v + d0;
        if (p < d0) {
            --v;
            if (p >= d1) {
                --v;
                p -= d1;
            }
            p -= d1;
        }
        const dword t = dword{v} * d0;
        const word t1 = high_word(t);
        p += t1;
        if (p < t1) {
            --v;
            if (p > d1 || (p == d1 && static_cast<word>(t) >= d0)) --v;
        }
    }
};

// (n2, n1, n0) div (d1, d0); (r1, r0) := the remainder. Requires
// (n2, n1) < (d1, d0).
inline word divide_3by2(word n2, word n1, word n0, const reciprocal_2& rc, word& r1, word& r0)
{
    const dword q = dword{n2} * rc.v + make_dword(n2, n1);
    word q1 = high_word(q);
    const word q0 = static_cast<word>(q);
    const dword d = make_dword(rc.d1, rc.d0);
    dword r = make_dword(n1 - rc.d1 * q1, n0) - d - dword{rc.d0} * q1;
    ++q1;
    if (high_word(r) >= q0) {
        --q1;
        r += d;
    }
    if (r >= d) [[unlikely]] {
        ++q1;
        r -= d;
    }
    r1 = high_word(r);
    r0 = static_cast<word>(r);
    return q1;
}

}  // namespace tal_words

}  // namespace numbers
