/*
 * Builds two numbers modulo n whose squares agree, from the relations a dependency names, and
 * takes the gcd of their difference with n. The factor base indices are tallied over all those
 * relations first, so each prime is raised just once, to half its total.
 */
#include "seqextend/siqs_square_root.h"

namespace seqextend {

std::optional<mpz_class> siqs_square_root(const mpz_class& n, const factor_base& base,
                                          const std::vector<siqs_relation>& relations,
                                          const std::vector<std::size_t>& dependency)
{
    std::vector<std::uint32_t> exponents(base.primes.size(), 0);
    mpz_class x = 1;
    mpz_class z = 1;
    for (const std::size_t r : dependency) {
        const siqs_relation& relation = relations[r];
        x = x * relation.y % n;
        z = z * relation.square_part % n;
        for (const std::uint32_t index : relation.factors) ++exponents[index];
    }
    mpz_class power;
    // An odd total on one relation is normal; only the sum must be even. A total of 6 puts the
    // prime's cube into z.
    for (std::size_t index = base_two_index; index < exponents.size(); ++index) {
        if (exponents[index] % 2 != 0) return std::nullopt;  // not a square: a fault in the relations
        if (exponents[index] == 0) continue;
        mpz_class prime = base.primes[index];
        mpz_powm_ui(power.get_mpz_t(), prime.get_mpz_t(), exponents[index] / 2, n.get_mpz_t());
        z = z * power % n;
    }
    if (exponents[base_sign_index] % 2 != 0) return std::nullopt;
    mpz_class factor;
    // The difference may be negative, which the gcd ignores; when x equals z it is n, rejected
    // below.
    const mpz_class difference = x - z;
    mpz_gcd(factor.get_mpz_t(), difference.get_mpz_t(), n.get_mpz_t());
    if (factor <= 1 || factor >= n) return std::nullopt;
    return factor;
}

}  // namespace seqextend
