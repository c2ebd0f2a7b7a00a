#pragma once
// The self-initialising quadratic sieve (SIQS) for composites of 20 to 100
// digits: a proper factor of N, found from relations Y^2 = Q (mod N)
// combined into squares. N must be odd and composite; a perfect power, or a
// prime of the factor base dividing N, is returned at once. Deterministic:
// the same N takes the same polynomials and the same time every run.

#include <gmpxx.h>

#include <chrono>
#include <cstddef>
#include <optional>

#include "seqextend/siqs_parameters.h"

namespace seqextend {

struct siqs_limits {
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    // At most this many polynomials are sieved (a capacity for tests).
    std::size_t max_polynomials = static_cast<std::size_t>(-1);
    // The sizes, when not the table's (for measurements).
    std::optional<siqs_parameters> parameters;
};

struct siqs_outcome {
    std::optional<mpz_class> factor;  // none: out of time, capacity reached or no dependency split N
    std::uint32_t multiplier = 1;
    std::size_t base_size = 0;
    std::size_t polynomials = 0;
    std::size_t relations = 0;  // full and combined partial relations
    std::size_t full = 0;
    std::size_t partial = 0;
    std::size_t candidates = 0;  // positions over the threshold
    std::size_t dependencies = 0;
};

siqs_outcome quadratic_sieve(const mpz_class& n, const siqs_limits& limits = {});

}  // namespace seqextend
