#include "seqextend/small_primes.h"

#include <climits>

#include "tal/prime_runs.h"

using numbers::prime_values;

namespace seqextend {

small_primes::small_primes()
{
    // Consecutive primes whose product fits one word.
    for (std::size_t k = 0; k < prime_values.size();) {
        prime_group group{k, k, 1, std::uint64_t{prime_values[k]} * prime_values[k]};
        while (group.end < prime_values.size() && group.product <= ULONG_MAX / prime_values[group.end])
            group.product *= prime_values[group.end++];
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
            if (rest % prime_values[k] == 0) divide_prime_out(n, prime_values[k], found);
    }
}

bool small_primes::surely_prime_cofactor(const mpz_class& cofactor)
{
    const mpz_class square = mpz_class(small_prime_bound) * small_prime_bound;
    return cofactor > 1 && cofactor < square;
}

}  // namespace seqextend
