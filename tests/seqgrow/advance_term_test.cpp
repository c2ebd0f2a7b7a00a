#include "seqgrow/advance_term.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "seqgrow_test_support.h"

using namespace platform;
using namespace numbers;
using namespace formats;
using namespace seqgrow;

namespace {

using seqgrow_test::channel_capture;
using seqgrow_test::decimal;
using seqgrow_test::number;

stored_factors stored_of(const std::vector<const char*>& factors)
{
    stored_factors s;
    for (const char* f : factors) s.factor[s.count++] = number(f);
    return s;
}

class AdvanceTerm : public ::testing::Test {
protected:
    static void SetUpTestSuite() { seqgrow_test::ensure_prime_table(); }

    // Runs advance_term on n; returns the outcome, sets factor_text to what
    // the channel received and next to the new n.
    factor_outcome run(const char* n, const stored_factors& stored, bool exhausted)
    {
        term = number<tal_capacity>(n);
        channel_capture capture;
        const factor_outcome outcome = advance_term(term, stored, exhausted, work);
        factor_text = capture.text();
        next = decimal(term);
        return outcome;
    }

    term_factorization work;
    tal term;
    std::string factor_text, next;
};

struct term_case {
    const char* n;
    std::vector<const char*> stored;
    bool exhausted;
    factor_outcome outcome;
    const char* factor_text;
    const char* next;
};

TEST_F(AdvanceTerm, Cases)
{
    const term_case cases[] = {
        // Guided, nothing stored: the remainder is the largest prime.
        {"276", {}, false, factor_outcome::complete, "2^2 * 3 * 23", "396"},
        {"5946", {}, false, factor_outcome::complete, "2 * 3 * 991", "5958"},
        {"257", {}, false, factor_outcome::complete, "257", "1"},
        {"6", {}, false, factor_outcome::complete, "2 * 3", "6"},
        {"1024", {}, true, factor_outcome::complete, "2^10", "1023"},
        // Guided with stored factors, also on the last term of the file.
        {"1039569517032", {"257"}, false, factor_outcome::complete, "2^3 * 3 * 257^2 * 655807", "1569510146328"},
        {"1039569517032", {"257"}, true, factor_outcome::complete, "2^3 * 3 * 257^2 * 655807", "1569510146328"},
        {"2417962336582972332967238",
         {"65539", "4294967311"},
         false,
         factor_outcome::complete,
         "2 * 65539 * 4294967311^2",
         "1209036509368570315081222"},
        // Unguided: the square-root stop proves the rest prime.
        {"393222", {}, true, factor_outcome::complete, "2 * 3 * 65537", "393234"},
        {"7", {}, true, factor_outcome::complete, "7", "1"},
        // Unguided: 2 * 65537 * 65539, the rest fails primtest; nothing
        // written, the term unchanged.
        {"8590458886", {}, true, factor_outcome::not_factorable, "", "8590458886"},
        // 2 * 65851 * 131701 * 197551: a Carmichael number passes the base-13
        // test but not the strong test.
        {"3426578417185202", {}, true, factor_outcome::not_factorable, "", "3426578417185202"},
        // Unguided: a rest above 65521^2 that is prime.
        {"36893488147419103258",
         {},
         true,
         factor_outcome::complete,
         "2 * 18446744073709551629",
         "18446744073709551632"},
        // Stored factors that are no factors of the term.
        {"276", {"257"}, false, factor_outcome::non_factor_read, "", "276"},
        {"1039569517032", {"257", "257"}, false, factor_outcome::non_factor_read, "", "1039569517032"},
        {"276", {"263"}, true, factor_outcome::non_factor_read, "", "276"},
        {"1024", {"257"}, false, factor_outcome::non_factor_read, "", "1024"},  // short pass leaves 1
        {"1039569517032", {"1"}, false, factor_outcome::non_factor_read, "", "1039569517032"},
        {"1039569517032", {"0"}, false, factor_outcome::non_factor_read, "", "1039569517032"},
    };
    for (const term_case& c : cases) {
        const factor_outcome outcome = run(c.n, stored_of(c.stored), c.exhausted);
        EXPECT_EQ(outcome, c.outcome) << "term " << c.n;
        EXPECT_EQ(factor_text, c.factor_text) << "term " << c.n;
        if (*c.next != '\0') {
            EXPECT_EQ(next, c.next) << "term " << c.n;
        }
    }
}

// The product of the first factor_list_capacity primes, the most distinct
// primes a term below 2^short_tal_bits can have: 54 from the short pass, the
// others above 256 stored, the largest left over.
TEST_F(AdvanceTerm, AsManyPrimesAsTheListHolds)
{
    mpz_class n = 1, sigma = 1;
    std::vector<std::string> primes;
    stored_factors stored;
    mpz_class p = 2;
    for (int i = 0; i < factor_list_capacity; ++i, mpz_nextprime(p.get_mpz_t(), p.get_mpz_t())) {
        n *= p;
        sigma *= p + 1;
        primes.push_back(p.get_str());
        if (p > 256 && i + 1 < factor_list_capacity) gmp_reference::from_mpz(p, stored.factor[stored.count++]);
    }
    ASSERT_LE(mpz_sizeinbase(n.get_mpz_t(), 2), static_cast<std::size_t>(short_tal_bits));
    std::string expected;
    for (const std::string& q : primes) {
        if (!expected.empty()) expected += " * ";
        expected += q;
    }
    const std::string n_text = n.get_str();
    EXPECT_EQ(run(n_text.c_str(), stored, false), factor_outcome::complete);
    EXPECT_EQ(work.list.count, factor_list_capacity);
    EXPECT_EQ(factor_text, expected);
    EXPECT_EQ(next, mpz_class(sigma - n).get_str());
}

TEST(VerifyFactorization, ProductMustEqualTheTerm)
{
    factor_list list;
    list.count = 2;
    list.factor[0] = number("2");
    list.exponent[0] = 3;
    list.factor[1] = number("65537");
    list.exponent[1] = 1;
    EXPECT_TRUE(verify_factorization(number("524296"), list));
    EXPECT_FALSE(verify_factorization(number("524297"), list));
    EXPECT_FALSE(verify_factorization(number("262148"), list));
    list.exponent[1] = 0;
    EXPECT_TRUE(verify_factorization(number("8"), list));
    list.count = 0;
    EXPECT_TRUE(verify_factorization(number("1"), list));
}

// Random terms made of known primes, factored with their difficult factors
// stored (guided) or with their large prime small enough for the full pass
// and primtest (unguided); GMP gives the expected text and successor.
TEST_F(AdvanceTerm, RandomTermsAgainstGmp)
{
    std::mt19937_64 random(20240611);
    gmp_randclass gmp_random(gmp_randinit_default);
    gmp_random.seed(20240611);
    for (int round = 0; round < 400; ++round) {
        const bool guided = round % 2 == 0;
        std::map<mpz_class, unsigned> factors;
        mpz_class n = 1;
        const int small = static_cast<int>(random() % 6);
        for (int i = 0; i < small; ++i) {
            const mpz_class p = prime_table[random() % small_prime_count];
            const unsigned e = 1 + static_cast<unsigned>(random() % 4);
            factors[p] += e;
        }
        const int large = guided ? static_cast<int>(random() % 5) : 1;
        for (int i = 0; i < large; ++i) {
            const unsigned long bits = guided ? 9 + random() % 300 : 17 + random() % 60;
            mpz_class p = gmp_random.get_z_bits(bits) + 257;
            mpz_nextprime(p.get_mpz_t(), p.get_mpz_t());
            factors[p] += guided && random() % 4 == 0 ? 2 : 1;
        }
        mpz_class sigma = 1;
        for (const auto& [p, e] : factors) {
            mpz_class power, sum = 0;
            for (unsigned k = 0; k <= e; ++k) {
                mpz_pow_ui(power.get_mpz_t(), p.get_mpz_t(), k);
                sum += power;
            }
            mpz_class pe;
            mpz_pow_ui(pe.get_mpz_t(), p.get_mpz_t(), e);
            n *= pe;
            sigma *= sum;
        }
        if (n < 2 || mpz_sizeinbase(n.get_mpz_t(), 2) > static_cast<std::size_t>(short_tal_bits)) continue;
        stored_factors stored;
        std::string expected;
        const mpz_class& largest = factors.rbegin()->first;
        for (const auto& [p, e] : factors) {
            if (p > 256 && (p != largest || e > 1)) gmp_reference::from_mpz(p, stored.factor[stored.count++]);
            if (!expected.empty()) expected += " * ";
            expected += p.get_str();
            if (e != 1) {
                expected += '^';
                expected += std::to_string(e);
            }
        }
        const std::string n_text = n.get_str();
        const factor_outcome outcome =
            guided ? run(n_text.c_str(), stored, false) : run(n_text.c_str(), stored_factors{}, true);
        ASSERT_EQ(outcome, factor_outcome::complete) << "term " << n_text << (guided ? " guided" : " unguided");
        ASSERT_EQ(factor_text, expected) << "term " << n_text;
        ASSERT_EQ(next, mpz_class(sigma - n).get_str()) << "term " << n_text;
    }
}

}  // namespace
