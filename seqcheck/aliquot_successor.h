#pragma once
// The next term of an aliquot sequence from the factorization of a term.

#include "seqcheck/wide_factors.h"
#include "tal/tal.h"

// next := sigma(n) - n, with sigma formed from the factorization as the
// product over its entries of 1 + p + ... + p^e. The factors are distinct
// primes that multiply to n. Returns false when sigma(n) needs more than 60
// limbs: then the next term is beyond the range that can be checked.
bool aliquot_successor(const wide_factor_list& factors, tal_cref n, tal& next);
