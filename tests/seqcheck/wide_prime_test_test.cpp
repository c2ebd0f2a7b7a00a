// The primality tests of up to 60 limbs against GMP, against the library's
// 30-limb strong test, and on the pseudoprimes that fool one half of
// Baillie-PSW.

#include "seqcheck/wide_prime_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tal/primality.h"
#include "tests/tal/gmp_reference.h"

namespace {

using gmp_reference::make_tal;
using gmp_reference::operand_source;
using gmp_reference::to_mpz;

// One strong round by GMP's modular power.
bool gmp_strong_round(const mpz_class& n, unsigned base)
{
    mpz_class d = n - 1;
    int s = 0;
    while (mpz_even_p(d.get_mpz_t())) {
        d >>= 1;
        ++s;
    }
    mpz_class x, b = base;
    mpz_powm(x.get_mpz_t(), b.get_mpz_t(), d.get_mpz_t(), n.get_mpz_t());
    if (x == 1 || x == n - 1)
        return true;
    for (int r = 1; r < s; ++r) {
        x = x * x % n;
        if (x == n - 1)
            return true;
    }
    return false;
}

bool gmp_prime(const mpz_class& n) { return mpz_probab_prime_p(n.get_mpz_t(), 30) != 0; }

mpz_class next_prime(const mpz_class& z)
{
    mpz_class p;
    mpz_nextprime(p.get_mpz_t(), z.get_mpz_t());
    return p;
}

// Prime near 2^bits - 2^(bits/2), of exactly `bits` bits.
mpz_class prime_of_bits(int bits)
{
    mpz_class z = 1;
    z <<= bits;
    mpz_class p = z - (mpz_class(1) << (bits / 2));
    return next_prime(p);
}

TEST(WideStrongPrimeTest, AgreesWithGmpOnPrimesProductsAndSquaresOfEveryWidth)
{
    operand_source source(20240712u);
    for (int limbs = 2; limbs <= tal_capacity; ++limbs) {
        std::vector<std::pair<std::string, mpz_class>> cases;
        mpz_class random = source.random_mpz(limbs) | 1;
        cases.emplace_back("random odd", random);
        mpz_class p = next_prime(source.random_mpz(limbs) >> 8);
        if (gmp_reference::limbs_needed(p) <= tal_capacity)
            cases.emplace_back("prime", p);
        // A product of two primes with no small factor: only the strong
        // rounds can reject it.
        int half = limbs / 2;
        mpz_class q = next_prime(source.random_mpz(half));
        mpz_class r = next_prime(source.random_mpz(limbs - half) >> 1);
        if (gmp_reference::limbs_needed(q * r) <= tal_capacity)
            cases.emplace_back("semiprime", q * r);
        // The square of a prime: Selfridge's search finds no parameter and
        // the test must tell a square by its root.
        if (limbs % 2 == 0) {
            mpz_class big = prime_of_bits(limbs * limb_bits / 2);
            cases.emplace_back("prime squared", big * big);
        }
        for (const auto& [what, n] : cases) {
            tal t = make_tal(n);
            EXPECT_EQ(wide_strong_prime_test(t), gmp_prime(n)) << what << " of " << limbs << " limbs: " << n.get_str();
            if (limbs <= short_tal_capacity) {
                EXPECT_EQ(wide_strong_prime_test(t), strong_prime_test(make_tal<short_tal_capacity>(n)))
                    << what << ": " << n.get_str();
            }
        }
    }
}

TEST(WideStrongPrimeTest, SquaresOfFullWidthAreComposite)
{
    // 60-limb squares take the root through a 59-limb root and a search.
    for (int bits : {470, 479, 480}) {
        mpz_class p = prime_of_bits(bits);
        mpz_class n = p * p;
        ASSERT_LE(gmp_reference::limbs_needed(n), tal_capacity);
        EXPECT_FALSE(wide_strong_prime_test(make_tal(n))) << n.get_str();
    }
}

TEST(WideStrongPrimeTest, StrongPseudoprimesToBaseTwoAreRejected)
{
    // Each passes the base-2 round and has no factor below 256, so the
    // Lucas half must reject it; the last two fool the first 12 and 13
    // prime bases.
    const char* pseudoprimes[] = {"1373653", "25326001", "2152302898747", "3474749660383", "341550071728321",
                                  "3825123056546413051", "318665857834031151167461",
                                  "3317044064679887385961981"};
    for (const char* text : pseudoprimes) {
        tal n = make_tal(mpz_class(text));
        EXPECT_TRUE(strong_probable_prime(n, 2)) << text;
        EXPECT_FALSE(wide_strong_prime_test(n)) << text;
    }
}

// The strong Lucas test by GMP's arithmetic, along the textbook definition.
bool gmp_strong_lucas(const mpz_class& n)
{
    long d_param = 5;
    for (;;) {
        mpz_class d = d_param;
        int j = mpz_jacobi(d.get_mpz_t(), n.get_mpz_t());
        if (j == -1)
            break;
        if (j == 0 || mpz_perfect_square_p(n.get_mpz_t()))
            return false;
        d_param = d_param > 0 ? -(d_param + 2) : -(d_param - 2);
    }
    mpz_class big_d = d_param, q = (1 - d_param) / 4;
    mpz_class half = (n + 1) / 2;  // the inverse of 2
    auto mod = [&](const mpz_class& x) {
        mpz_class r = x % n;
        return r < 0 ? r + n : r;
    };
    mpz_class k = n + 1;
    int s = 0;
    while (mpz_even_p(k.get_mpz_t())) {
        k >>= 1;
        ++s;
    }
    mpz_class u = 1, v = 1, qk = mod(q);
    for (long i = static_cast<long>(mpz_sizeinbase(k.get_mpz_t(), 2)) - 2; i >= 0; --i) {
        u = mod(u * v);
        v = mod(v * v - 2 * qk);
        qk = mod(qk * qk);
        if (mpz_tstbit(k.get_mpz_t(), static_cast<mp_bitcnt_t>(i))) {
            mpz_class u1 = mod((u + v) * half);
            v = mod((big_d * u + v) * half);
            u = u1;
            qk = mod(qk * q);
        }
    }
    if (u == 0 || v == 0)
        return true;
    for (int r = 1; r < s; ++r) {
        v = mod(v * v - 2 * qk);
        qk = mod(qk * qk);
        if (v == 0)
            return true;
    }
    return false;
}

TEST(StrongLucasProbablePrime, PassesTheKnownLucasPseudoprimes)
{
    // The least strong Lucas pseudoprimes with Selfridge's parameters.
    for (unsigned v : {5459u, 5777u, 10877u, 16109u, 18971u, 22499u, 24569u, 25199u, 40309u, 58519u, 75077u,
                       97439u, 100127u, 113573u, 115639u, 130139u}) {
        tal n = make_tal(mpz_class(v));
        EXPECT_TRUE(strong_lucas_probable_prime(n)) << v;
        EXPECT_FALSE(wide_strong_prime_test(n)) << v;
    }
}

TEST(StrongLucasProbablePrime, AgreesWithGmpForEveryWidth)
{
    operand_source source(20240714u);
    for (int limbs = 2; limbs <= tal_capacity; ++limbs) {
        mpz_class odd = source.random_mpz(limbs) | 1;
        mpz_class prime = next_prime(source.random_mpz(limbs) >> 2);
        mpz_class root = next_prime(source.random_mpz((limbs + 1) / 2) >> 1);
        mpz_class square = root * root;
        for (const mpz_class& n : {odd, prime, square}) {
            if (gmp_reference::limbs_needed(n) > tal_capacity || n < 65536)
                continue;
            EXPECT_EQ(strong_lucas_probable_prime(make_tal(n)), gmp_strong_lucas(n)) << n.get_str();
        }
    }
}

TEST(WideStrongPrimeTest, SmallNumbersAreDecidedByTrialDivision)
{
    for (unsigned v : {0u, 1u, 4u, 9u, 65535u})
        EXPECT_FALSE(wide_strong_prime_test(make_tal(mpz_class(v)))) << v;
    for (unsigned v : {2u, 3u, 5u, 251u, 257u, 65521u})
        EXPECT_TRUE(wide_strong_prime_test(make_tal(mpz_class(v)))) << v;
    EXPECT_TRUE(wide_strong_prime_test(make_tal(mpz_class(65537))));
}

TEST(StrongProbablePrime, AgreesWithGmpRoundForEveryWidthAndBase)
{
    operand_source source(20240713u);
    for (int limbs = 2; limbs <= tal_capacity; ++limbs) {
        for (int k = 0; k < 3; ++k) {
            mpz_class n = source.random_mpz(limbs) | 1;
            if (k == 2)
                n = next_prime(source.random_mpz(limbs) >> 2);
            for (unsigned base : {2u, 3u, 41u}) {
                EXPECT_EQ(strong_probable_prime(make_tal(n), static_cast<limb>(base)), gmp_strong_round(n, base))
                    << "base " << base << ", n = " << n.get_str();
            }
        }
    }
}

TEST(StrongProbablePrime, LargestOddModulusOfSixtyLimbs)
{
    // 2^960 - 1 is composite (3 divides it) and every word of it is full.
    mpz_class n = gmp_reference::all_ones(tal_capacity);
    EXPECT_FALSE(wide_strong_prime_test(make_tal(n)));
    EXPECT_EQ(strong_probable_prime(make_tal(n), 2), gmp_strong_round(n, 2));
    mpz_class p = n - 2;
    while (!gmp_prime(p))
        p -= 2;
    EXPECT_TRUE(wide_strong_prime_test(make_tal(p))) << p.get_str();
}

}  // namespace
