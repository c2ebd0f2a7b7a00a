// The program's own quadratic sieve (SIQS): its parts (the factor base, the
// polynomials and their roots, the linear algebra over GF(2)) against
// direct computation, and the whole sieve on semiprimes of 30 to 60 digits
// (made with GP's nextprime), numbers with a square or three prime factors,
// a number with a large multiplier, a perfect square, a capacity reached,
// and the fallback to PARI when the sieve's result is refused.

#include "seqextend/quadratic_sieve.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "seqextend/factor_base.h"
#include "seqextend/factor_term.h"
#include "seqextend/gf2_matrix.h"
#include "seqextend/pari_engine.h"
#include "seqextend/siqs_modular.h"
#include "seqextend/siqs_polynomial.h"
#include "seqextend/siqs_sieve.h"

using namespace seqextend;

namespace {

struct semiprime {
    const char* p;
    const char* q;
};

// p = nextprime(3 * 10^(h - 1)), q = nextprime(7 * 10^(d - h - 1)), h = d / 2.
const semiprime semiprimes[] = {
    {"300000000000089", "700000000000051"},                                // C30
    {"30000000000000029", "700000000000000033"},                           // C35
    {"30000000000000000041", "70000000000000000013"},                      // C40
    {"3000000000000000000053", "70000000000000000000003"},                 // C45
    {"3000000000000000000000007", "7000000000000000000000061"},            // C50
    {"300000000000000000000000013", "7000000000000000000000000019"},       // C55
    {"300000000000000000000000000007", "700000000000000000000000000033"},  // C60
};

void expect_splits(const mpz_class& n, const siqs_outcome& outcome)
{
    ASSERT_TRUE(outcome.factor) << n.get_str() << ": no factor after " << outcome.polynomials << " polynomials, "
                                << outcome.relations << " relations";
    EXPECT_TRUE(*outcome.factor > 1 && *outcome.factor < n && n % *outcome.factor == 0) << n.get_str();
}

TEST(QuadraticSieve, SplitsSemiprimesOf30To60Digits)
{
    // Far more polynomials than any of them takes: a fault ends it soon.
    siqs_limits limits;
    limits.max_polynomials = 100000;
    for (const semiprime& s : semiprimes) {
        const mpz_class p(s.p), q(s.q), n = p * q;
        const siqs_outcome outcome = quadratic_sieve(n, limits);
        expect_splits(n, outcome);
        if (outcome.factor) {
            EXPECT_TRUE(*outcome.factor == p || *outcome.factor == q) << n.get_str();
        }
    }
}

TEST(QuadraticSieve, SplitsASquareFactorThreePrimesAndALargeMultiplier)
{
    const mpz_class p("400000000000063"), q("20000000000000000011");
    expect_splits(p * p * q, quadratic_sieve(p * p * q));  // C49
    const mpz_class a("200000000000027"), b("3000000000000037"), c("50000000000000051");
    expect_splits(a * b * c, quadratic_sieve(a * b * c));  // C47
    // Knuth-Schroeppel picks k = 71 for this C42.
    const mpz_class m = mpz_class("100000000000000003103") * mpz_class("1000000000000000000117");
    EXPECT_EQ(knuth_schroeppel_multiplier(m), 71u);
    expect_splits(m, quadratic_sieve(m));
}

TEST(QuadraticSieve, PerfectPowersAndSmallFactorsBeforeTheSieve)
{
    const mpz_class p("60000000000000000007");
    const siqs_outcome square = quadratic_sieve(p * p);
    ASSERT_TRUE(square.factor);
    EXPECT_EQ(*square.factor, p);
    EXPECT_EQ(square.polynomials, 0u);
    // 101 lies in the factor base of this C43.
    const mpz_class q("30000000000000000000000000000000000000011");
    const siqs_outcome small = quadratic_sieve(101 * q);
    ASSERT_TRUE(small.factor);
    EXPECT_EQ(*small.factor, 101);
    EXPECT_FALSE(quadratic_sieve(mpz_class("1000000000000000000000000000000000000000000000000000000000000000000000000"
                                           "0000000000000000000000000000007") *
                                 mpz_class("1000000000000000000000000000000039"))
                     .factor);  // beyond the largest size taken
}

TEST(QuadraticSieve, SameRunEveryTimeAndACapacityEndsIt)
{
    const mpz_class n = mpz_class(semiprimes[3].p) * mpz_class(semiprimes[3].q);
    const siqs_outcome first = quadratic_sieve(n);
    const siqs_outcome second = quadratic_sieve(n);
    EXPECT_EQ(first.polynomials, second.polynomials);
    EXPECT_EQ(first.relations, second.relations);
    EXPECT_EQ(first.factor, second.factor);
    siqs_limits limits;
    limits.max_polynomials = 3;
    const siqs_outcome cut = quadratic_sieve(n, limits);
    EXPECT_FALSE(cut.factor);
    EXPECT_EQ(cut.polynomials, 3u);
}

TEST(FactorBase, RootsSquareToKnModP)
{
    const mpz_class n = mpz_class(semiprimes[4].p) * mpz_class(semiprimes[4].q);
    const factor_base base = make_factor_base(n, 3, 400);
    ASSERT_EQ(base.primes.size(), 400u);
    EXPECT_EQ(base.kn, 3 * n);
    for (std::size_t i = base_first_odd_index; i < base.primes.size(); ++i) {
        const unsigned long p = base.primes[i];
        const unsigned long r = base.roots[i];
        EXPECT_EQ((r * r) % p, mpz_fdiv_ui(base.kn.get_mpz_t(), p)) << p;
    }
    EXPECT_EQ(base.primes[2], 3u);  // 3 divides kN
    EXPECT_EQ(base.roots[2], 0u);
}

// The Jacobi symbol against Euler's criterion a^((p-1)/2) mod p for every a
// below a few primes and just above them (a = p, a multiple of p, is 0), and
// for composites n against the product over n's prime factors.
TEST(SiqsModular, JacobiSymbolMatchesEulersCriterion)
{
    const auto euler = [](std::uint32_t a, std::uint32_t p) {
        const std::uint32_t power = pow_mod(a, (p - 1) / 2, p);
        return power == 0 ? 0 : power == 1 ? 1 : -1;
    };
    for (const std::uint32_t p : {3u, 5u, 7u, 11u, 13u, 1999u, 65521u})
        for (std::uint32_t a = 0; a < p + 3 && a < 3000; ++a) EXPECT_EQ(jacobi(a, p), euler(a, p)) << a << " " << p;
    for (std::uint32_t a = 0; a < 200; ++a) {
        EXPECT_EQ(jacobi(a, 15), euler(a, 3) * euler(a, 5)) << a;
        EXPECT_EQ(jacobi(a, 63), euler(a, 3) * euler(a, 3) * euler(a, 7)) << a;
    }
    EXPECT_EQ(jacobi(5, 1), 1);
}

// Every B of a few A: B^2 = kN (mod A), and each root u of g mod p is one:
// p divides g(u - M).
TEST(SiqsPolynomials, RootsOfEveryPolynomial)
{
    const mpz_class n = mpz_class(semiprimes[4].p) * mpz_class(semiprimes[4].q);
    const factor_base base = make_factor_base(n, knuth_schroeppel_multiplier(n), 300);
    const long half_width = 32768;
    siqs_polynomials polynomials(base, half_width);
    for (int a = 0; a < 3; ++a) {
        ASSERT_TRUE(polynomials.next_a());
        int count = 0;
        do {
            ++count;
            const mpz_class& pa = polynomials.a();
            const mpz_class& pb = polynomials.b();
            ASSERT_EQ((pb * pb - base.kn) % pa, 0);
            ASSERT_EQ(pa * polynomials.c(), pb * pb - base.kn);
            for (std::size_t i = base_first_odd_index; i < base.primes.size(); ++i) {
                if (polynomials.divides_a(i)) continue;
                // Two roots, but one where p divides k.
                ASSERT_EQ(polynomials.root1()[i] == polynomials.root2()[i], base.roots[i] == 0) << base.primes[i];
                for (const std::uint32_t u : {polynomials.root1()[i], polynomials.root2()[i]}) {
                    const mpz_class x = static_cast<long>(u) - half_width;
                    const mpz_class g = (pa * x + 2 * pb) * x + polynomials.c();
                    ASSERT_EQ(mpz_fdiv_ui(g.get_mpz_t(), base.primes[i]), 0u)
                        << "p " << base.primes[i] << " polynomial " << count;
                }
            }
        } while (polynomials.next_b());
        EXPECT_EQ(count, 1 << (polynomials.a_indices().size() - 1));
    }
}

// Every relation the sieve keeps holds: Y^2 = (-1)^e * (product of its
// primes) * S^2 (mod N).
TEST(SiqsSieve, EveryRelationHolds)
{
    const mpz_class n = mpz_class(semiprimes[4].p) * mpz_class(semiprimes[4].q);
    const siqs_parameters parameters = siqs_parameters_for(50);
    const factor_base base = make_factor_base(n, knuth_schroeppel_multiplier(n), parameters.base_size);
    siqs_sieve sieve(base, parameters);
    siqs_polynomials polynomials(base, sieve.half_width());
    siqs_relations relations(n);
    ASSERT_TRUE(polynomials.next_a());
    for (int k = 0; k < 200; ++k) {
        sieve.sieve(polynomials, relations);
        if (!polynomials.next_b()) {
            ASSERT_TRUE(polynomials.next_a());
        }
    }
    ASSERT_GT(relations.size(), 50u);
    std::size_t negative = 0;
    std::size_t combined = 0;
    for (const siqs_relation& relation : relations.relations()) {
        mpz_class product = relation.square_part * relation.square_part;
        for (const std::uint32_t index : relation.factors) {
            if (index == base_sign_index) {
                product = -product;
                ++negative;
            } else {
                product *= base.primes[index];
            }
        }
        EXPECT_EQ((relation.y * relation.y - product) % n, 0) << relation.y.get_str();
        if (relation.square_part > 1) ++combined;
    }
    EXPECT_GT(negative, 0u);
    EXPECT_GT(combined, 0u);
}

TEST(Gf2Matrix, DependenciesSumToZero)
{
    // Rows over 5 columns; row 4 has the only 1 in column 4 (a singleton).
    const std::vector<std::vector<std::uint32_t>> rows = {{0, 1}, {1, 2}, {0, 2}, {3}, {3, 4}, {0, 1, 2, 3}, {3}};
    const std::vector<std::vector<std::size_t>> dependencies = gf2_dependencies(rows, 5, 64);
    ASSERT_EQ(dependencies.size(), 2u);  // 6 rows without the singleton, rank 4
    for (const std::vector<std::size_t>& dependency : dependencies) {
        std::vector<int> sum(5, 0);
        for (const std::size_t r : dependency) {
            EXPECT_NE(r, 4u);
            for (const std::uint32_t c : rows[r]) sum[c] ^= 1;
        }
        EXPECT_EQ(sum, std::vector<int>(5, 0));
    }
}

class SiqsEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new pari_session; }
    static void TearDownTestSuite() { delete session_; }
    static pari_session* session_;
};
pari_session* SiqsEngine::session_ = nullptr;

TEST_F(SiqsEngine, TakesTheMiddleSizesAndARefusedResultGoesToPari)
{
    const mpz_class p(semiprimes[3].p), q(semiprimes[3].q);
    std::vector<std::string> engines;
    factoring_reports reports;
    reports.engine = [&](const std::string& what) { engines.push_back(what); };
    {
        engine_results results;
        const cofactor_work work = factor_cofactor(p * q, factoring_rules{}, results, reports);
        ASSERT_EQ(work.outcome, cofactor_outcome::factored);
        EXPECT_EQ(engines.back(), "SIQS on C45");
    }
    ::setenv("SEQEXTEND_TEST_WRONG_FACTOR", "1", 1);
    engine_results results;
    ::unsetenv("SEQEXTEND_TEST_WRONG_FACTOR");
    std::vector<std::string> refused;
    reports.refused = [&](const std::string& line) { refused.push_back(line); };
    engines.clear();
    const cofactor_work work = factor_cofactor(p * q, factoring_rules{}, results, reports);
    ASSERT_EQ(work.outcome, cofactor_outcome::factored);
    EXPECT_TRUE((work.primes == std::vector<mpz_class>{p, q}) || (work.primes == std::vector<mpz_class>{q, p}));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("refused a result of SIQS that is no proper factor of C45"), std::string::npos)
        << refused[0];
    EXPECT_EQ(engines.back(), "PARI on C45");
}

}  // namespace
