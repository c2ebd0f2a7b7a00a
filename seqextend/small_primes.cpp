#include "seqextend/small_primes.h"

#include <climits>

namespace seqextend {

small_primes::small_primes()
{
    std::vector<bool> composite(small_prime_bound, false);
    for (std::uint32_t p = 2; p < small_prime_bound; ++p) {
        if (composite[p]) continue;
        primes_.push_back(p);
        for (std::uint64_t m = std::uint64_t{p} * p; m < small_prime_bound; m += p) composite[m] = true;
    }
    // Consecutive primes whose product fits one word.
    for (std::size_t k = 0; k < primes_.size();) {
        prime_group group{k, k, 1, std::uint64_t{primes_[k]} * primes_[k]};
        while (group.end < primes_.size() && group.product <= ULONG_MAX / primes_[group.end])
            group.product *= primes_[group.end++];
        groups_.push_back(group);
        k = group.end;
    }
}

namespace {

// Divides p out of n as often as it goes.
void divide_prime_out(mpz_class& n, std::uint32_t p, prime_powers& found)
{
    prime_power f{mpz_class(p), 0};
    while (mpz_divisible_ui_p(n.get_mpz_t(), p)) {
        mpz_divexact_ui(n.get_mpz_t(), n.get_mpz_t(), p);
        ++f.exponent;
    }
    found.push_back(f);
}

}  // namespace

// One pass over the limbs of n for a group of primes: the remainder by
// their product, then each prime against that one word.
void small_primes::divide_out(mpz_class& n, prime_powers& found) const
{
    for (const prime_group& group : groups_) {
        if (mpz_cmp_ui(n.get_mpz_t(), group.smallest_square) < 0) {
            // Below the square of the next prime: 1 or a prime.
            if (mpz_cmp_ui(n.get_mpz_t(), 1) > 0 && mpz_cmp_ui(n.get_mpz_t(), small_prime_bound) < 0) {
                found.push_back({n, 1});
                n = 1;
            }
            return;
        }
        const unsigned long rest = mpz_fdiv_ui(n.get_mpz_t(), group.product);
        for (std::size_t k = group.first; k < group.end; ++k)
            if (rest % primes_[k] == 0) divide_prime_out(n, primes_[k], found);
    }
}

bool small_primes::surely_prime_cofactor(const mpz_class& cofactor)
{
    const mpz_class square = mpz_class(small_prime_bound) * small_prime_bound;
    return cofactor > 1 && cofactor < square;
}

}  // namespace seqextend
