#pragma once
// The fixed parameters of the Baillie-PSW probable-prime test, shared by
// every width it is run at.

#include <array>
#include <cstdint>

namespace numbers {

namespace bpsw {

// Every odd prime below 256: a number of two limbs or more divisible by one
// of them is composite, and the trial costs far less than one modular
// squaring.
constexpr int trial_bound = 256;
constexpr auto small_odd_primes = [] {
    std::array<std::uint16_t, 53> primes{};
    int found = 0;
    for (int c = 3; c < trial_bound; c += 2) {
        bool prime = true;
        for (int d = 3; d * d <= c; d += 2) {
            if (c % d == 0) prime = false;
        }
        if (prime) primes[found++] = static_cast<std::uint16_t>(c);
    }
    return primes;
}();
static_assert(small_odd_primes.back() == 251);

// Selfridge's parameter search tries D = 5, -7, 9, -11, ...; only a perfect
// square has no D with Jacobi symbol -1, so squares are ruled out once a few
// candidates have failed.
constexpr int square_check_after = 5;
// The search always ends far below this bound for a number that is not a
// square; reaching it would be a fault of the search itself.
constexpr std::int32_t selfridge_limit = 65535;

}  // namespace bpsw

}  // namespace numbers
