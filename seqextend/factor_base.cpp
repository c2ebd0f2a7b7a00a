/*
 * Prepares the quadratic sieve's input for N in two steps: a small multiplier k is scored and
 * chosen, then the primes modulo which kN is a square are collected, each with a root. Both steps
 * draw their primes from the same plain sieve and keep no state between calls. Look at factor_of_n
 * before using a base, since a prime dividing N ends the building early and leaves the base short.
 */
#include "seqextend/factor_base.h"

#include <array>
#include <cmath>

#include "seqextend/siqs_modular.h"

namespace seqextend {

namespace {

// The squarefree multipliers tried.
constexpr std::array<std::uint32_t, 46> multiplier_candidates{
    1,  2,  3,  5,  6,  7,  10, 11, 13, 14, 15, 17, 19, 21, 22, 23, 26, 29, 30, 31, 33, 34, 35,
    37, 38, 39, 41, 42, 43, 46, 47, 51, 53, 55, 57, 58, 59, 61, 62, 65, 66, 67, 69, 70, 71, 73};
// The odd primes that score a multiplier.
constexpr std::uint32_t multiplier_prime_limit = 2000;
constexpr std::uint32_t first_prime_estimate = 1024;

// The primes below `limit` (sieve of Eratosthenes).
std::vector<std::uint32_t> primes_below(std::uint32_t limit)
{
    std::vector<bool> composite(limit, false);
    std::vector<std::uint32_t> primes;
    for (std::uint32_t p = 2; p < limit; ++p) {
        if (composite[p]) continue;
        primes.push_back(p);
        // The square is taken in 64 bits because from p = 65536 on it no longer fits in 32.
        for (std::uint64_t m = static_cast<std::uint64_t>(p) * p; m < limit; m += p) composite[m] = true;
    }
    return primes;
}

// The share of the prime 2, set by kN mod 8. For N = 3 mod 8, k = 1 gets log2 / 2, about 0.35; k =
// 3 makes kN = 1 mod 8 and gets 2 log2, about 0.84 after its size penalty.
double two_score(const mpz_class& kn)
{
    const double log2 = std::log(2.0);
    switch (mpz_fdiv_ui(kn.get_mpz_t(), 8)) {
        case 1: return 2 * log2;
        case 5: return log2;
        case 3:
        case 7: return log2 / 2;
        default: return 0;
    }
}

}  // namespace

std::uint32_t knuth_schroeppel_multiplier(const mpz_class& n)
{
    // (kN / p) = (k / p) (N / p): N mod p once for each prime.
    const std::vector<std::uint32_t> primes = primes_below(multiplier_prime_limit);
    std::vector<int> n_symbols(primes.size(), 0);
    std::vector<double> log_primes(primes.size(), 0);
    for (std::size_t i = 1; i < primes.size(); ++i) {
        n_symbols[i] = jacobi(static_cast<std::uint32_t>(mpz_fdiv_ui(n.get_mpz_t(), primes[i])), primes[i]);
        log_primes[i] = std::log(static_cast<double>(primes[i]));
    }
    std::uint32_t best = 1;
    double best_score = -1e300;
    for (const std::uint32_t k : multiplier_candidates) {
        const mpz_class kn = n * k;
        double score = -0.5 * std::log(static_cast<double>(k)) + two_score(kn);
        for (std::size_t i = 1; i < primes.size(); ++i) {
            const std::uint32_t p = primes[i];
            const double log_p = log_primes[i];
            // A prime dividing k gives kN one root instead of two, hence the smaller share.
            if (k % p == 0) {
                score += log_p / p;
            } else if (jacobi(k, p) * n_symbols[i] == 1) {
                score += 2 * log_p / (p - 1);
            }
        }
        if (score > best_score) {
            best_score = score;
            best = k;
        }
    }
    return best;
}

factor_base make_factor_base(const mpz_class& n, std::uint32_t multiplier, std::size_t size)
{
    factor_base base;
    base.multiplier = multiplier;
    base.kn = n * multiplier;
    base.primes = {1, 2};
    base.roots = {0, 1};
    std::uint32_t limit = first_prime_estimate;
    while (base.primes.size() < size) {
        // The last limit gave too few primes: cut back to the sign and 2 before starting over, or
        // the small primes would be entered twice.
        base.primes.resize(base_first_odd_index);
        base.roots.resize(base_first_odd_index);
        limit *= 2;
        const std::vector<std::uint32_t> primes = primes_below(limit);
        for (std::size_t i = 1; i < primes.size() && base.primes.size() < size; ++i) {
            const std::uint32_t p = primes[i];
            const std::uint32_t n_mod = static_cast<std::uint32_t>(mpz_fdiv_ui(n.get_mpz_t(), p));
            // Tested on N before kN: a prime of N is already a factor, while a prime of k alone
            // stays in the base with the root 0.
            if (n_mod == 0) {
                base.factor_of_n = mpz_class(p);
                return base;
            }
            const std::uint32_t residue = static_cast<std::uint32_t>(mpz_fdiv_ui(base.kn.get_mpz_t(), p));
            if (residue == 0) {
                base.primes.push_back(p);
                base.roots.push_back(0);
            } else if (jacobi(residue, p) == 1) {
                base.primes.push_back(p);
                base.roots.push_back(sqrt_mod(residue, p));
            }
        }
    }
    return base;
}

}  // namespace seqextend
