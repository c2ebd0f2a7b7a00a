#pragma once
// Linear algebra over GF(2) for the quadratic sieve: sets of rows (the
// relations, each given by the columns where it has a 1) that sum to zero.
// Rows with a column no other row has are removed first; the rest is
// reduced by Gaussian elimination on 64-bit words.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace seqextend {

// Rows less columns in use after the singletons are taken out: the
// dependencies there are at least.
long gf2_surplus(const std::vector<std::vector<std::uint32_t>>& rows, std::size_t columns);

// Up to `wanted` dependencies, each a list of row numbers in rising order.
std::vector<std::vector<std::size_t>> gf2_dependencies(const std::vector<std::vector<std::uint32_t>>& rows,
                                                       std::size_t columns, std::size_t wanted);

}  // namespace seqextend
