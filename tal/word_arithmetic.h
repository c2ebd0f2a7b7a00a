#pragma once
// Internal to the number library: the limbs of a number processed as 64-bit
// words (four limbs to a word, in memory order on a little-endian host) with
// 128-bit intermediates, and division by an invariant normalized word with a
// precomputed reciprocal (Moller and Granlund, "Improved division by
// invariant integers", 2011). The 16-bit layout stays the interface; these
// helpers only make the loops shorter.

#include <bit>
#include <cstdint>
#include <cstring>

#include "tal/tal.h"

namespace tal_words {

using word = std::uint64_t;
__extension__ typedef unsigned __int128 dword;

constexpr int word_bits = 64;
constexpr int limbs_per_word = word_bits / limb_bits;

constexpr int words_for(int limbs) { return (limbs + limbs_per_word - 1) / limbs_per_word; }

// Words of a full number plus one for a carry or a normalization shift.
constexpr int max_words = words_for(tal_capacity) + 1;
// Words of the product of two full numbers.
constexpr int max_product_words = 2 * words_for(tal_capacity);

// out[0 .. words_for(n) - 1] := the n limbs, the unused limbs of the top word
// 0. Returns the number of words. Only the n limbs are read: whole words by
// fixed-size copies (one unaligned move each), the rest limb by limb.
inline int load(const limb* limbs, int n, word* out) {
    const int full = n / limbs_per_word;
    for (int i = 0; i < full; ++i) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&out[i], limbs + limbs_per_word * i, sizeof(word));
        } else {
            const limb* p = limbs + limbs_per_word * i;
            out[i] = word{p[0]} | (word{p[1]} << 16) | (word{p[2]} << 32) | (word{p[3]} << 48);
        }
    }
    const int rest = n % limbs_per_word;
    if (rest == 0) return full;
    const limb* p = limbs + limbs_per_word * full;
    word top = p[0];
    if (rest > 1) top |= word{p[1]} << limb_bits;
    if (rest > 2) top |= word{p[2]} << (2 * limb_bits);
    out[full] = top;
    return full + 1;
}

// The length word and the first n limbs of w into the slot `words`; only
// those n + 1 words are written.
inline void store(const word* w, int n, limb* words) {
    words[0] = static_cast<limb>(2 * n);
    limb* limbs = words + 1;
    const int full = n / limbs_per_word;
    for (int i = 0; i < full; ++i) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(limbs + limbs_per_word * i, &w[i], sizeof(word));
        } else {
            for (int k = 0; k < limbs_per_word; ++k)
                limbs[limbs_per_word * i + k] = static_cast<limb>(w[i] >> (limb_bits * k));
        }
    }
    const int rest = n % limbs_per_word;
    limb* p = limbs + limbs_per_word * full;
    for (int k = 0; k < rest; ++k) p[k] = static_cast<limb>(w[full] >> (limb_bits * k));
}

// Number of limbs of the value in w[0 .. nw - 1] in normal form (zero has one).
inline int significant_limbs(const word* w, int nw) {
    while (nw > 1 && w[nw - 1] == 0) --nw;
    const int top_bits = std::bit_width(w[nw - 1]);
    const int top_limbs = top_bits == 0 ? 1 : (top_bits + limb_bits - 1) / limb_bits;
    return (nw - 1) * limbs_per_word + top_limbs;
}

inline word high_word(dword x) { return static_cast<word>(x >> word_bits); }

// A normalized divisor (top bit set) with its reciprocal
// v = floor((2^128 - 1) / d) - 2^64.
struct reciprocal {
    word d;
    word v;
    explicit reciprocal(word normalized_divisor)
        : d(normalized_divisor),
          v(static_cast<word>(((dword{~normalized_divisor} << word_bits) | ~word{0}) / normalized_divisor)) {}
};

// (u1 * 2^64 + u0) div d; r := the remainder. Requires u1 < d.
inline word divide_2by1(word u1, word u0, const reciprocal& rc, word& r) {
    dword q = dword{rc.v} * u1;
    q += (dword{u1} << word_bits) | u0;
    word q1 = high_word(q) + 1;
    const word q0 = static_cast<word>(q);
    word rem = u0 - q1 * rc.d;
    if (rem > q0) {
        --q1;
        rem += rc.d;
    }
    if (rem >= rc.d) [[unlikely]] {
        ++q1;
        rem -= rc.d;
    }
    r = rem;
    return q1;
}

}  // namespace tal_words
