#pragma once
// Probable-prime tests for numbers of up to 60 limbs, on the Montgomery
// arithmetic of wide_modulus. The library's strong_prime_test is the same
// test for numbers of at most 30 limbs.

#include "tal/tal.h"

// Whether n passes one strong (Miller-Rabin) round to the base: with
// n - 1 = d 2^s and d odd, base^d = 1 or base^(d 2^r) = -1 for some r < s.
// n is odd and above the base.
bool strong_probable_prime(tal_cref n, limb base);

// Whether n passes the strong Lucas test with Selfridge's parameters: D the
// first of 5, -7, 9, -11, ... with (D / n) = -1, P = 1, Q = (1 - D) / 4, and
// with n + 1 = d 2^s and d odd, U_d = 0 or V_(d 2^r) = 0 for some r < s. A
// perfect square fails. n is odd and above every |D| tried (above 65535
// suffices; smaller ones qualify unless a D divides them).
bool strong_lucas_probable_prime(tal_cref n);

// Baillie-PSW: trial division by the primes below 256, a strong round to
// base 2 and a strong Lucas test with Selfridge's parameters. No composite
// is known to pass it; none below 2^64 does. Numbers below 65536 are decided
// by trial division.
bool wide_strong_prime_test(tal_cref n);
