#include "seqextend/prime_power.h"

#include <algorithm>

namespace seqextend {

void sort_and_merge(prime_powers& factors)
{
    std::sort(factors.begin(), factors.end(),
              [](const prime_power& a, const prime_power& b) { return a.prime < b.prime; });
    prime_powers merged;
    for (const prime_power& f : factors) {
        if (!merged.empty() && merged.back().prime == f.prime)
            merged.back().exponent += f.exponent;
        else
            merged.push_back(f);
    }
    factors = std::move(merged);
}

mpz_class multiply_out(const prime_powers& factors)
{
    mpz_class product = 1;
    mpz_class power;
    for (const prime_power& f : factors) {
        mpz_pow_ui(power.get_mpz_t(), f.prime.get_mpz_t(), f.exponent);
        product *= power;
    }
    return product;
}

mpz_class aliquot_successor(const mpz_class& n, const prime_powers& factors)
{
    mpz_class sigma = 1;
    mpz_class power;
    for (const prime_power& f : factors) {
        // 1 + p + ... + p^e = (p^(e+1) - 1) / (p - 1)
        mpz_pow_ui(power.get_mpz_t(), f.prime.get_mpz_t(), f.exponent + 1);
        power -= 1;
        mpz_divexact(power.get_mpz_t(), power.get_mpz_t(), mpz_class(f.prime - 1).get_mpz_t());
        sigma *= power;
    }
    return sigma - n;
}

}  // namespace seqextend
