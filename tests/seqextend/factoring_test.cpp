// The engines through the program's own calls: ECM finds a small factor,
// PARI's factorizations and proofs, the schedule, and a wrong result
// refused by the check.

#include "seqextend/factor_term.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "seqextend/ecm_engine.h"
#include "seqextend/pari_engine.h"

using namespace seqextend;

namespace {

const mpz_class p12("100000000003");
const mpz_class p30a("100000000000000000000000000319");
const mpz_class p30b("300000000000000000000000000007");

class Factoring : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new pari_session; }
    static void TearDownTestSuite() { delete session_; }
    static pari_session* session_;
};
pari_session* Factoring::session_ = nullptr;

TEST_F(Factoring, EcmFindsATwelveDigitFactor)
{
    const mpz_class n = p12 * p30a;
    bool found = false;
    for (int curve = 0; curve < 200 && !found; ++curve) {
        const std::optional<mpz_class> f = ecm_curve(n, 11e3, curve);
        if (f) {
            EXPECT_TRUE(*f == p12 || *f == p30a);
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(Factoring, ShortRunBeforePariOnlyOnMiddleSizes)
{
    EXPECT_TRUE(ecm_prepass(34).empty());
    ASSERT_EQ(ecm_prepass(35).size(), 1u);
    EXPECT_EQ(ecm_prepass(35).front().digits, 15);
    ASSERT_EQ(ecm_prepass(70).size(), 1u);
    EXPECT_EQ(ecm_prepass(70).back().digits, 15);
    // More curves where the sieve costs more.
    EXPECT_LT(ecm_prepass(35).front().curves, ecm_prepass(50).front().curves);
    EXPECT_LT(ecm_prepass(50).front().curves, ecm_prepass(60).front().curves);
}

TEST_F(Factoring, ScheduleRisesWithTheSize)
{
    EXPECT_TRUE(ecm_schedule(50).empty());
    ASSERT_EQ(ecm_schedule(95).size(), 3u);
    EXPECT_EQ(ecm_schedule(95).back().digits, 25);
    EXPECT_EQ(ecm_schedule(200).back().digits, 55);
}

TEST_F(Factoring, PrimesProvenOrProbable)
{
    const factoring_rules rules;
    bool proven = false;
    EXPECT_TRUE(accepted_prime(p30a, rules, proven));
    EXPECT_TRUE(proven);
    EXPECT_FALSE(accepted_prime(p30a * p30b, rules, proven));
    // 3215031751 = 151 * 751 * 28351 is a strong pseudoprime to bases 2, 3, 5 and 7.
    EXPECT_FALSE(accepted_prime(mpz_class("3215031751"), rules, proven));
    factoring_rules unproven;
    unproven.prove_digits = 20;
    EXPECT_TRUE(accepted_prime(p30a, unproven, proven));
    EXPECT_FALSE(proven);
}

std::vector<mpz_class> sorted(std::vector<mpz_class> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(Factoring, CofactorSplitCompletely)
{
    engine_results results;
    std::vector<mpz_class> kept;
    factoring_reports reports;
    reports.prime_found = [&](const mpz_class& p) { kept.push_back(p); };
    const cofactor_work work = factor_cofactor(p12 * p30a * p30b, factoring_rules{}, results, reports);
    ASSERT_EQ(work.outcome, cofactor_outcome::factored);
    EXPECT_EQ(sorted(work.primes), (std::vector<mpz_class>{p12, p30a, p30b}));
    EXPECT_EQ(sorted(kept), sorted(work.primes));
}

TEST_F(Factoring, TooLargeForTheSieve)
{
    engine_results results;
    factoring_rules rules;
    rules.max_cofactor_digits = 50;
    rules.pari_direct_digits = 40;
    const cofactor_work work = factor_cofactor(p30a * p30b, rules, results, factoring_reports{});
    EXPECT_EQ(work.outcome, cofactor_outcome::too_large);
    EXPECT_EQ(work.composite, p30a * p30b);
}

TEST_F(Factoring, AWrongResultIsRefused)
{
    ::setenv("SEQEXTEND_TEST_WRONG_FACTOR", "1", 1);
    engine_results results;
    ::unsetenv("SEQEXTEND_TEST_WRONG_FACTOR");
    std::vector<std::string> refused;
    factoring_reports reports;
    reports.refused = [&](const std::string& line) { refused.push_back(line); };
    const cofactor_work work = factor_cofactor(p12 * p30a, factoring_rules{}, results, reports);
    ASSERT_EQ(work.outcome, cofactor_outcome::factored);
    EXPECT_EQ(sorted(work.primes), (std::vector<mpz_class>{p12, p30a}));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("no proper factor of C41: 100000000004"), std::string::npos) << refused[0];
}

TEST(FactorCheck, ProperDivisors)
{
    EXPECT_TRUE(is_proper_divisor(15, 3));
    EXPECT_FALSE(is_proper_divisor(15, 1));
    EXPECT_FALSE(is_proper_divisor(15, 15));
    EXPECT_FALSE(is_proper_divisor(15, 4));
    EXPECT_FALSE(is_proper_divisor(15, 0));
    EXPECT_FALSE(is_proper_divisor(15, 30));
}

}  // namespace
