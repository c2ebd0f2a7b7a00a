#pragma once
// Trial division by the primes below 65536, the primes of the library's
// prime table (numbers::prime_values, made at compile time).

#include <cstdint>
#include <vector>

#include "seqextend/prime_power.h"
#include "tal/prime_table.h"

namespace seqextend {

constexpr std::uint32_t small_prime_bound = numbers::prime_bound;

class small_primes {
public:
    small_primes();
    // Divides every prime below 65536 out of n, appending them to `found`;
    // n keeps the cofactor, which is 1 or has only larger prime factors.
    void divide_out(mpz_class& n, prime_powers& found) const;
    // Whether a cofactor left by divide_out is certainly prime: above 1 and
    // below the square of the bound.
    static bool surely_prime_cofactor(const mpz_class& cofactor);

private:
    // Primes first .. end - 1 of the table, their product (one word) and
    // the square of the first.
    struct prime_group {
        std::size_t first, end;
        unsigned long product;
        unsigned long smallest_square;
    };
    std::vector<prime_group> groups_;
};

}  // namespace seqextend
