#include "seqextend/small_primes.h"

namespace seqextend {

small_primes::small_primes()
{
    std::vector<bool> composite(small_prime_bound, false);
    for (std::uint32_t p = 2; p < small_prime_bound; ++p) {
        if (composite[p]) continue;
        primes_.push_back(p);
        for (std::uint64_t m = std::uint64_t{p} * p; m < small_prime_bound; m += p) composite[m] = true;
    }
}

void small_primes::divide_out(mpz_class& n, prime_powers& found) const
{
    for (std::uint32_t p : primes_) {
        if (mpz_cmp_ui(n.get_mpz_t(), 1) == 0) return;
        if (!mpz_divisible_ui_p(n.get_mpz_t(), p)) continue;
        prime_power f{mpz_class(p), 0};
        while (mpz_divisible_ui_p(n.get_mpz_t(), p)) {
            mpz_divexact_ui(n.get_mpz_t(), n.get_mpz_t(), p);
            ++f.exponent;
        }
        found.push_back(f);
    }
}

bool small_primes::surely_prime_cofactor(const mpz_class& cofactor)
{
    const mpz_class square = mpz_class(small_prime_bound) * small_prime_bound;
    return cofactor > 1 && cofactor < square;
}

}  // namespace seqextend
