#pragma once
// The sizes of the self-initialising quadratic sieve for a number of a given
// number of decimal digits: the primes of the factor base, the sieve
// interval [-M, M) (in blocks of the sieve's 32 KiB array) and
// the bound of the one large prime allowed in a relation, and how far below
// the expected size of a relation's g(x) a position is still tried.

#include <cstddef>
#include <cstdint>

namespace seqextend {

// The bytes of one block of the sieve: the size of a level-1 data cache.
constexpr std::size_t siqs_block_bytes = std::size_t{1} << 15;
constexpr unsigned siqs_block_shift = 15;

struct siqs_parameters {
    std::size_t base_size;                 // primes in the factor base (with 2)
    std::size_t blocks;                    // the interval [-M, M): 2M = blocks * 32 KiB
    std::uint32_t large_prime_multiplier;  // large primes below this times the largest base prime
    double threshold_slack_bits;           // candidates this far below the expected threshold too
};

// The smallest and largest numbers the sieve takes.
constexpr int siqs_min_digits = 20;
constexpr int siqs_max_digits = 100;

// The parameters for a number of `digits` digits (clamped to the table):
// the base size interpolated between the table's rows.
siqs_parameters siqs_parameters_for(int digits);

}  // namespace seqextend
