// Which factors are proved prime, which probable, which composite.

#include "seqcheck/factor_primality.h"

#include <gtest/gtest.h>

#include "tests/tal/gmp_reference.h"

using namespace numbers;
using namespace seqcheck;

namespace {

using gmp_reference::make_tal;
using gmp_reference::operand_source;

primality of(const char* text) { return factor_primality(make_tal(mpz_class(text))); }

TEST(FactorPrimality, SmallNumbersAndTheEdgesOfTheProvedRange)
{
    struct known {
        const char* n;
        primality expected;
    };
    const known cases[] = {
        {"0", primality::composite},
        {"1", primality::composite},
        {"2", primality::proved_prime},
        {"4", primality::composite},
        {"65521", primality::proved_prime},
        {"65535", primality::composite},
        {"65537", primality::proved_prime},
        {"4294967297", primality::composite},               // 641 * 6700417
        {"18446744073709551557", primality::proved_prime},  // the largest prime below 2^64
        {"99999999999999999989", primality::proved_prime},  // the largest of 20 digits
        {"99999999999999999999", primality::composite},
        // Primes whose n - 1 has many factors 2: long chains of squares.
        {"3221225473", primality::proved_prime},               // 3 * 2^30 + 1
        {"46043073207979040833537", primality::proved_prime},  // 39 * 2^70 + 1
        {"46043073207979040833539", primality::composite},
        // Strong pseudoprimes to the first 9 and 12 prime bases: the 13th
        // base is what decides them.
        {"3825123056546413051", primality::composite},
        {"318665857834031151167461", primality::composite},
        // The bound itself fools all 13 bases; the strong test rejects it.
        {"3317044064679887385961981", primality::composite},
        {"3317044064679887385962123", primality::probable_prime},  // the next prime above the bound
        {"3317044064679887385961813", primality::proved_prime},    // the last prime below it
    };
    for (const known& c : cases) EXPECT_EQ(of(c.n), c.expected) << c.n;
}

TEST(FactorPrimality, AgreesWithGmpAcrossTheSizes)
{
    operand_source source(20240715u);
    for (int limbs = 1; limbs <= short_tal_capacity; ++limbs) {
        for (int k = 0; k < 4; ++k) {
            mpz_class n = source.random_mpz(limbs) | 1;
            if (k % 2 == 1) mpz_nextprime(n.get_mpz_t(), mpz_class(n >> 1).get_mpz_t());
            if (gmp_reference::limbs_needed(n) > short_tal_capacity) continue;
            bool prime = mpz_probab_prime_p(n.get_mpz_t(), 30) != 0;
            EXPECT_EQ(factor_primality(make_tal(n)) != primality::composite, prime) << n.get_str();
        }
    }
}

}  // namespace
