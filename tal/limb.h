#pragma once
// The limb, the 16-bit digit of every number of the library, and the two
// slot sizes in limbs: what the kernel's interface (tal/tal.h) and its
// word-wise loops (tal/word_arithmetic.h) both build on.

#include <cstdint>

namespace numbers {

using limb = std::uint16_t;

// The two slot sizes. A term, a start value, a factor and the limit live in
// a short slot (below 2^1024); products of two of them and sigma of a term
// in a full one. Raising a capacity is a change of one line here.
constexpr int short_tal_capacity = 64;  // limbs of a term or factor slot (below 2^1024)
constexpr int tal_capacity = 128;       // limbs of a full tal
constexpr int limb_bits = 16;
// Terms, factors and limits lie below 2^short_tal_bits.
constexpr int short_tal_bits = short_tal_capacity * limb_bits;
// Products, divisor sums and closing values lie below 2^full_tal_bits.
constexpr int full_tal_bits = tal_capacity * limb_bits;
static_assert(tal_capacity >= 2 * short_tal_capacity, "a full tal holds the product of two short ones");

}  // namespace numbers
