#pragma once
// Trial division of a term: the small primes, the factor list being built
// and the cofactor that is left.

#include "tal/factor_list.h"
#include "tal/tal.h"

namespace seqgrow {

// The short pass tries the primes 2 .. 251, the first 54 entries of the table.
constexpr int small_prime_count = 54;

// A factorization in progress: the primes found so far, in the order found,
// and the part of the term not yet divided out (it ends at 1).
struct term_factorization {
    numbers::factor_list list;
    numbers::short_tal cofactor;
};

// Computes the first `count` primes (3 <= count <= 6542) into
// prime_table[0 .. count-1], so that the short pass does not depend on what
// the loaded table holds there; later entries are left alone.
void fill_small_primes(int count);

// Appends x to the list and divides it out of the cofactor as often as it
// goes; x must divide the cofactor (it may be a copy of the cofactor itself).
void add_factor(numbers::tal_cref x, term_factorization& work);

// Divides out every prime up to 251, without a square-root stop. Leaves a
// cofactor of 1 or one with no prime factor up to 251.
void short_pass(term_factorization& work);

// Divides out the primes of the whole table, stopping once the prime tried
// exceeds the square root of the cofactor, which is then prime and entered.
// Returns false when all primes were tried without passing the square root:
// the cofactor left (at least 65521^2, no prime factor below 65536) is then
// not resolved.
bool full_pass(term_factorization& work);

}  // namespace seqgrow
