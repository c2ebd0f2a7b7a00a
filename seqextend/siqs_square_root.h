#pragma once
// The square root step of the quadratic sieve: for a set of relations whose
// products multiply to a square, X = product of the Y, Z = the square root
// of the product, and the factor gcd(X - Z, N) when it is a proper one.

#include <gmpxx.h>

#include <optional>
#include <vector>

#include "seqextend/factor_base.h"
#include "seqextend/siqs_relations.h"

namespace seqextend {

std::optional<mpz_class> siqs_square_root(const mpz_class& n, const factor_base& base,
                                          const std::vector<siqs_relation>& relations,
                                          const std::vector<std::size_t>& dependency);

}  // namespace seqextend
