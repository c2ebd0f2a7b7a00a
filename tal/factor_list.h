#pragma once
// The factorization of one term: distinct primes with their exponents.

#include <cstdint>

#include "tal/tal.h"

namespace numbers {

// Every distinct prime factor a number of a short slot can have: the product
// of the first 132 primes exceeds 2^1024 (that of the first 131 does not), so
// no such number has more than 131. (Below 2^480 the count was 71.)
constexpr int factor_list_capacity = 131;

struct factor_list {
    short_tal factor[factor_list_capacity];
    std::uint16_t exponent[factor_list_capacity];
    int count = 0;

    bool full() const { return count == factor_list_capacity; }
};

// Sorts the entries ascending by factor (factor and exponent together) and
// merges equal neighbours, adding their exponents (16-bit sum).
void sort_factor_list(factor_list& list);

}  // namespace numbers
