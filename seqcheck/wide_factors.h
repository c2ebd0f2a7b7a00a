#pragma once
// The factorization of a term of up to 60 limbs, as an .elf line gives it:
// factors of up to 60 limbs, in the order written, each with its exponent.
// (The library's factor_list holds 30-limb factors only.)

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tal/tal.h"

struct wide_factor {
    tal factor;
    std::uint32_t exponent = 1;
};

using wide_factor_list = std::vector<wide_factor>;

// A 60-limb number has at most 960 prime factors counted with multiplicity,
// so a longer list cannot be a factorization of one.
constexpr std::size_t wide_factor_list_capacity = static_cast<std::size_t>(tal_capacity) * limb_bits;

// product := a b; false (product unchanged) when it needs more than 60 limbs.
bool checked_multiply(tal_cref a, tal_cref b, tal& product);

// product := the factors raised to their exponents. False when the product
// needs more than 60 limbs, which no term of this range can equal. Factors 1
// are skipped; a factor 0 with an exponent above 0 makes the product 0.
bool multiply_out(const wide_factor_list& factors, tal& product);

// Sorts ascending by factor and merges equal factors, adding exponents.
void sort_and_merge(wide_factor_list& factors);
