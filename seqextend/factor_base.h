#pragma once
// The factor base of the quadratic sieve for N: the multiplier k that makes
// kN rich in small quadratic residues (Knuth-Schroeppel), and the primes p
// for which kN is a square mod p, each with a square root of kN mod p.

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace seqextend {

struct factor_base {
    std::uint32_t multiplier = 1;
    mpz_class kn;
    // Index 0 stands for the sign (-1), index 1 for 2; the odd primes follow
    // in rising order.
    std::vector<std::uint32_t> primes;
    std::vector<std::uint32_t> roots;  // sqrt(kN) mod p; 0 where p divides k
    // A prime below the base's largest that divides N itself.
    std::optional<mpz_class> factor_of_n;
};

constexpr std::size_t base_sign_index = 0;
constexpr std::size_t base_two_index = 1;
constexpr std::size_t base_first_odd_index = 2;

// The squarefree k below 100 that maximises the Knuth-Schroeppel function
// for kN.
std::uint32_t knuth_schroeppel_multiplier(const mpz_class& n);

// The base of `size` entries (the sign, 2 and size - 2 odd primes) for kN.
factor_base make_factor_base(const mpz_class& n, std::uint32_t multiplier, std::size_t size);

}  // namespace seqextend
