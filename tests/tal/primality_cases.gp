\\ Test table for primtest and strong_prime_test, made by PARI/GP.
\\ Regenerate (from the repository root):
\\   gp -q -f tests/tal/primality_cases.gp > tests/tal/primality_cases.txt
\\ Each output line: n, then 1/0 for "passes the base-13 Fermat test"
\\ (false when 13 | n, else 13^(n-1) = 1 mod n; n = 1 passes), then 1/0 for
\\ "is prime" (isprime, proven). Lines starting with '#' name a group.

setrand(20240601);

fermat13(n) = if (n % 13 == 0, 0, n == 1 || Mod(13, n)^(n - 1) == 1);

\\ Strong probable prime to base 2 (odd n > 2).
strong2(n) = {
  my(d = n - 1, s = valuation(d, 2), x);
  d >>= s;
  x = Mod(2, n)^d;
  if (x == 1 || x == -1, return(1));
  for (r = 1, s - 1, x = x^2; if (x == -1, return(1)));
  0;
}

emit(n) = print(n, " ", fermat13(n) + 0, " ", isprime(n) + 0);
group(name) = print("# ", name);

limbs = [1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 20, 24, 28, 29, 30];
random_limbs(k) = 2^(16 * (k - 1)) + random(2^(16 * k) - 2^(16 * (k - 1)));

group("every number below 300");
for (n = 0, 299, emit(n));

group("limb and word boundaries");
foreach ([65535, 65536, 65537, 65521, 65519, 4294967291, 4294967295, 4294967296, \
          4294967297, 4294967311, 2^61 - 1, 2^64 - 59, 2^64 - 1, 2^64, 2^64 + 13, \
          2^89 - 1, 2^107 - 1, 2^127 - 1, 2^128 + 51, 2^256 - 189, 2^448 - 2^224 - 1, \
          precprime(2^480), precprime(2^480 - 2^240), nextprime(2^479), \
          2^480 - 1, 2^479 + 1, 65537 * 65539], n, emit(n));

group("random numbers of 1 to 30 limbs");
foreach (limbs, k, for (i = 1, 6, emit(random_limbs(k))));

group("random odd numbers of 1 to 30 limbs");
foreach (limbs, k, for (i = 1, 6, emit(bitor(random_limbs(k), 1))));

group("random primes of 1 to 30 limbs");
foreach (limbs, k, for (i = 1, 4, my(p = precprime(random_limbs(k))); \
  if (p >= 2^(16 * (k - 1)), emit(p))));

group("480-bit primes");
for (i = 1, 8, emit(nextprime(2^479 + random(2^479))));

group("products of two 240-bit primes");
for (i = 1, 8, emit(nextprime(2^239 + random(2^239)) * nextprime(2^239 + random(2^239))));

group("products of primes above 65536 (no small factor)");
for (i = 1, 12, my(k = 2 + random(6)); \
  emit(prod(j = 1, k, nextprime(2^16 + random(2^(16 * (1 + random(4))))))));

group("squares of primes, including the base-2 strong pseudoprimes 1093^2 and 3511^2");
foreach ([1093, 3511, 65521, 65537, 4294967291, 2^61 - 1, 2^127 - 1, precprime(2^239)], p, emit(p^2));

group("Carmichael numbers below 600000");
forstep (n = 3, 600000, 2, \
  if (!isprime(n) && n > 1, my(f = factor(n)); \
    if (vecmax(f[, 2]) == 1 && (n - 1) % lcm(apply(p -> p - 1, f[, 1]~)) == 0, emit(n))));

group("Carmichael numbers (6k+1)(12k+1)(18k+1) of 40 to 480 bits");
foreach ([12, 24, 48, 80, 120, 155], bits, \
  my(found = 0); while (found < 2, my(k = 2^bits + random(2^bits)); \
    if (ispseudoprime(6 * k + 1) && ispseudoprime(12 * k + 1) && ispseudoprime(18 * k + 1), \
      emit((6 * k + 1) * (12 * k + 1) * (18 * k + 1)); found++)));

group("base-13 Fermat pseudoprimes: odd ones below 1000000 that are not Carmichael numbers, even ones below 100000");
forstep (n = 3, 1000000, 2, \
  if (n % 13 && Mod(13, n)^(n - 1) == 1 && !isprime(n), my(f = factor(n)); \
    if (!(vecmax(f[, 2]) == 1 && (n - 1) % lcm(apply(p -> p - 1, f[, 1]~)) == 0), emit(n))));
forstep (n = 2, 100000, 2, if (n % 13 && Mod(13, n)^(n - 1) == 1, emit(n)));

group("base-13 Fermat pseudoprimes p(2p-1) with large prime factors");
foreach ([40, 64, 100, 160, 200, 239], bits, \
  my(found = 0); while (found < 2, my(p = nextprime(2^bits + random(2^bits)), q = 2 * p - 1); \
    if (kronecker(13, q) == 1 && ispseudoprime(q), emit(p * q); found++)));

group("base-2 strong pseudoprimes below 1000000");
forstep (n = 3, 1000000, 2, if (strong2(n) && !isprime(n), emit(n)));

group("base-2 strong pseudoprimes to many bases");
foreach ([3215031751, 2152302898747, 3474749660383, 341550071728321, 3825123056546413051, \
          318665857834031151167461, 3317044064679887385961981], n, emit(n));

group("base-2 strong pseudoprimes p(2p-1) with large prime factors");
foreach ([40, 64, 100, 160, 200, 239], bits, \
  my(found = 0); while (found < 2, my(p = nextprime(2^bits + random(2^bits)), q = 2 * p - 1); \
    if (ispseudoprime(q) && strong2(p * q), emit(p * q); found++)));

group("Fermat numbers");
for (k = 4, 8, emit(2^(2^k) + 1));
