#pragma once
// The arithmetic kernel on natural numbers of 16-bit limbs.
//
// A number is an array of 16-bit words: word 0 is L, the byte length of the
// limb part (twice the number of limbs, 2 <= L <= 2 tal_capacity); words
// 1 .. L/2 are
// the limbs, least significant first. Zero is L = 2 with limb 0; otherwise
// the top limb is never 0. Words above the top limb hold anything.
//
// One interface serves every slot size: a routine takes read-only operands as
// `tal_cref` and results as `tal_ref`, a view that carries the capacity of the
// destination slot. A result may be the same variable as an operand unless a
// routine says otherwise. A broken precondition (zero divisor, a < b in
// tal_sub, a result beyond the destination's capacity, a shift out of range)
// stops the program with a message on stderr; nothing is ever written beyond
// a destination.

#include <cstdint>

#include "tal/limb.h"

namespace numbers {

template <int Capacity>
struct tal_slot {
    static_assert(Capacity >= 1 && Capacity <= tal_capacity);
    static constexpr int capacity = Capacity;
    limb words[Capacity + 1];

    // A fresh slot holds zero. The words above limb 1 are not significant
    // and are left as they are: clearing them would cost more than most
    // operations on the number (a full tal has 129 words).
    constexpr tal_slot()
    {
        words[0] = 2;
        words[1] = 0;
    }
};

using tal = tal_slot<tal_capacity>;
using short_tal = tal_slot<short_tal_capacity>;

// A writable number slot: its words and how many limbs it can hold.
struct tal_ref {
    limb* words;
    int capacity;

    template <int C>
    constexpr tal_ref(tal_slot<C>& slot) : words(slot.words), capacity(C)
    {}
    constexpr tal_ref(limb* w, int cap) : words(w), capacity(cap) {}
};

// A read-only number.
struct tal_cref {
    const limb* words;

    template <int C>
    constexpr tal_cref(const tal_slot<C>& slot) : words(slot.words)
    {}
    constexpr tal_cref(tal_ref r) : words(r.words) {}
    constexpr explicit tal_cref(const limb* w) : words(w) {}
};

// The library's constants, each a length word 2 and one limb.
extern const tal_slot<1> tal_zero, tal_one, tal_two, tal_three, tal_four, tal_five, tal_ten;

// Number of limbs for a length word.
constexpr int limb_count(limb L) { return L >> 1; }
// Number of limbs of a number.
inline int tal_limbs(tal_cref a) { return limb_count(a.words[0]); }
inline bool tal_is_zero(tal_cref a) { return a.words[0] == 2 && a.words[1] == 0; }
inline bool tal_is_small(tal_cref a, limb v) { return a.words[0] == 2 && a.words[1] == v; }

void tal_set_small(limb v, tal_ref t);
void tal_copy(tal_cref src, tal_ref dst);
// +1 if a > b, 0 if a = b, -1 if a < b.
int tal_compare(tal_cref a, tal_cref b);
void tal_add(tal_cref a, tal_cref b, tal_ref c);
// c := a - b; requires a >= b.
void tal_sub(tal_cref a, tal_cref b, tal_ref c);
void tal_mul_small(limb m, tal_cref a, tal_ref c);
void tal_mul(tal_cref a, tal_cref b, tal_ref c);
// a := a div d in place; returns a mod d. Requires d > 0.
limb tal_divmod_small(tal_ref a, limb d);
// Returns a mod d, a unchanged. Requires d > 0.
limb tal_mod_small(tal_cref a, limb d);
// q := a div b, r := a mod b. Requires b > 0, q and r distinct, q not b;
// a and b fit a full tal.
void tal_divmod(tal_cref a, tal_cref b, tal_ref q, tal_ref r);
// a := a * 2^k in place, 0 <= k <= 15.
void tal_shift_left(tal_ref a, int k);
// a := a div 2^k in place, 0 <= k <= 16.
void tal_shift_right(tal_ref a, int k);
// q := (hi * 65536 + lo) div d, r := the remainder. Requires hi < d.
void divide_limb_pair(limb hi, limb lo, limb d, limb& q, limb& r);
// Number of leading zero bits of w (0 .. 15). Requires w != 0.
limb leading_zero_bits(limb w);

// Whether a number of `limbs` limbs fits a destination.
inline bool tal_fits(int limbs, tal_ref dst) { return limbs <= dst.capacity; }

// Reports a broken precondition of a library routine on stderr and stops the
// program. Callers keep numbers within their slots; this is the last guard.
// What the program wrote before the fault is written out first
// (tal_flush_outputs).
[[noreturn]] void tal_precondition_failed(const char* routine, const char* what);

// Writes out what the library's text outputs and the program's other text
// files hold, ignoring failures. Defined with the output channels
// (tal/channels.cpp), the library's side that writes to files, so that the
// arithmetic itself knows nothing of files.
void tal_flush_outputs() noexcept;

}  // namespace numbers
