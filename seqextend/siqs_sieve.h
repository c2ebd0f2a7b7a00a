#pragma once
// The sieve of the quadratic sieve over the positions u = x + M in [0, 2M)
// for one polynomial g: byte logarithms of the factor-base primes added, the
// primes below a block's size (32 KiB, the level-1 cache) block by block,
// the larger ones over the whole interval; the smallest primes are left out
// (the threshold allows for them). The positions over the threshold, found
// 64 bits at a time, are divided by the primes whose roots hit them, and
// kept as full or partial relations.

#include <gmpxx.h>

#include <cstdint>
#include <vector>

#include "seqextend/factor_base.h"
#include "seqextend/siqs_parameters.h"
#include "seqextend/siqs_polynomial.h"
#include "seqextend/siqs_relations.h"

namespace seqextend {

struct siqs_counts {
    std::size_t polynomials = 0;
    std::size_t candidates = 0;
    std::size_t full = 0;
    std::size_t partial = 0;
};

class siqs_sieve {
public:
    siqs_sieve(const factor_base& base, const siqs_parameters& parameters);

    std::uint32_t half_width() const { return half_width_; }
    // Sieves with the polynomial's current B, adding what it finds.
    void sieve(const siqs_polynomials& polynomial, siqs_relations& relations);
    const siqs_counts& counts() const { return counts_; }

private:
    void sieve_small_primes(const siqs_polynomials& polynomial);
    void sieve_one_block(const siqs_polynomials& polynomial);
    void sieve_large_primes(const siqs_polynomials& polynomial);
    void scan(const siqs_polynomials& polynomial, siqs_relations& relations);
    void divide_candidate(std::uint32_t position, const siqs_polynomials& polynomial, siqs_relations& relations);

    const factor_base& base_;
    std::uint32_t half_width_;
    std::size_t first_sieved_;  // the smallest primes are not sieved
    std::size_t first_large_;   // the primes from a block's size on
    std::size_t first_beyond_;  // the primes from the interval's length on
    std::uint8_t start_value_;
    std::uint64_t large_prime_bound_;
    std::vector<std::uint8_t> logs_;
    std::vector<std::uint8_t> sieve_logs_;  // 0 for the primes of the current A
    mpz_class sieved_a_;
    // p^-1 mod 2^32 and (2^32 - 1) / p, for the trial division
    std::vector<std::uint32_t> word_inverses_, quotient_limits_;
    std::vector<std::uint8_t> hits_;
    std::vector<std::uint32_t> next1_, next2_;
    std::vector<std::uint8_t> interval_;
    siqs_counts counts_;
    mpz_class g_, y_;
};

}  // namespace seqextend
