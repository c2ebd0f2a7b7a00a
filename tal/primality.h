#pragma once
// Square root, powers, and the probable-prime tests.

#include <cstdint>

#include "tal/tal.h"

namespace numbers {

// s := floor(sqrt(a)); a has fewer limbs than a full tal.
void tal_isqrt(tal_cref a, tal_ref s);
// r := base^e (0^0 = 1); the result must fit r.
void tal_power(tal_cref base, tal_cref e, tal_ref r);
// r := base^e mod m; with e = 0 the result is 1. m fits a short slot and
// base is below m; requires m > 0.
void tal_powmod(tal_cref base, tal_cref e, tal_cref m, tal_ref r);
// Whether v is prime, by trial division (for values of a word or less).
bool small_is_prime(std::uint32_t v);
// The base-13 Fermat test: false when 13 divides n, else 13^(n-1) mod n = 1.
// (21 passes: it is a Fermat pseudoprime to base 13.)
bool primtest(tal_cref n);
// The strong test (Baillie-PSW: a strong base-2 Miller-Rabin round and a
// strong Lucas test with Selfridge's parameters). No composite below 2^64
// passes it and none above is known to. n fits a short slot.
bool strong_prime_test(tal_cref n);

}  // namespace numbers
