#pragma once
// A term's factorization in GMP numbers: distinct primes with exponents.

#include <gmpxx.h>

#include <vector>

namespace seqextend {

struct prime_power {
    mpz_class prime;
    unsigned exponent = 1;
};

using prime_powers = std::vector<prime_power>;

// Sorts ascending and merges equal primes, adding their exponents.
void sort_and_merge(prime_powers& factors);

// The product of the prime powers.
mpz_class multiply_out(const prime_powers& factors);

// sigma(n) - n for n = the product of the (merged) prime powers.
mpz_class aliquot_successor(const mpz_class& n, const prime_powers& factors);

}  // namespace seqextend
