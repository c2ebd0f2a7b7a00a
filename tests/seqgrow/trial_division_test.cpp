#include "seqgrow/trial_division.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "seqgrow_test_support.h"
#include "tal/prime_table.h"

using namespace platform;
using namespace numbers;
using namespace seqgrow;

namespace {

using seqgrow_test::decimal;
using seqgrow_test::number;

// The list as "2^3 3 23" in the order found, and the cofactor left.
std::string describe(const term_factorization& work)
{
    std::string s;
    for (int i = 0; i < work.list.count; ++i) {
        if (i > 0) s += ' ';
        s += decimal(work.list.factor[i]);
        if (work.list.exponent[i] != 1) s += '^' + std::to_string(work.list.exponent[i]);
    }
    return s + " | " + decimal(work.cofactor);
}

void start(term_factorization& work, const char* n)
{
    work.list.count = 0;
    work.cofactor = number(n);
}

class TrialDivision : public ::testing::Test {
protected:
    static void SetUpTestSuite() { seqgrow_test::ensure_prime_table(); }
    term_factorization work;
};

TEST_F(TrialDivision, FillSmallPrimesWritesOnlyTheFirstEntries)
{
    std::vector<limb> expected(prime_table.begin(), prime_table.end());
    for (int j = 0; j < 60; ++j) prime_table[j] = 1;
    fill_small_primes(small_prime_count);
    for (int j = 0; j < small_prime_count; ++j) EXPECT_EQ(prime_table[j], expected[j]) << "entry " << j + 1;
    EXPECT_EQ(prime_table[small_prime_count - 1], 251);
    EXPECT_EQ(prime_table[small_prime_count], 1) << "entry 55 must be left alone";
    for (int j = 0; j < 60; ++j) prime_table[j] = expected[j];
    // A full table computed this way is the loaded one.
    fill_small_primes(prime_table_size);
    for (int j = 0; j < prime_table_size; ++j) ASSERT_EQ(prime_table[j], expected[j]) << "entry " << j + 1;
}

struct pass_case {
    const char* term;
    const char* after;  // factors in the order found, then " | " and the cofactor
};

TEST_F(TrialDivision, ShortPass)
{
    const pass_case cases[] = {
        {"1024", "2^10 | 1"},
        {"64507", "251 | 257"},  // 251 * 257: 251 is the last prime tried
        {"999", "3^3 37 | 1"},
        {"276", "2^2 3 23 | 1"},
        {"257", " | 257"},
        {"5946", "2 3 | 991"},
        {"63001", "251^2 | 1"},
        // No square-root stop: a cofactor of two large primes is left whole.
        {"8590458886", "2 | 4295229443"},
        {"32", "2^5 | 1"},
    };
    for (const pass_case& c : cases) {
        start(work, c.term);
        short_pass(work);
        EXPECT_EQ(describe(work), c.after) << "term " << c.term;
    }
}

struct full_pass_case {
    const char* term;
    bool resolved;
    const char* after;
};

TEST_F(TrialDivision, FullPass)
{
    const full_pass_case cases[] = {
        {"65537", true, "65537 | 1"},         // stops after 257 > 256 = isqrt(65537)
        {"4293001441", true, "65521^2 | 1"},  // 65521^2: the last table prime divides twice
        {"393222", true, "2 3 65537 | 1"},
        {"7", true, "7 | 1"},
        {"4", true, "2^2 | 1"},
        {"1024", true, "2^10 | 1"},
        // Powers of 2 above a word: the cofactor shrinks to one word.
        {"1267650600228229401496703205376", true, "2^100 | 1"},
        {"3802951800684688204490109616128", true, "2^100 3 | 1"},
        {"4295098369", false, " | 4295098369"},   // 65537^2: the table ends below its root
        {"8590458886", false, "2 | 4295229443"},  // 65537 * 65539 has no prime factor below 65536
        {"4295229443", false, " | 4295229443"},
    };
    for (const full_pass_case& c : cases) {
        start(work, c.term);
        EXPECT_EQ(full_pass(work), c.resolved) << "term " << c.term;
        EXPECT_EQ(describe(work), c.after) << "term " << c.term;
    }
}

TEST_F(TrialDivision, AddFactorCountsTheExponent)
{
    // 65539^3 * 7: a multi-limb divisor divided out three times.
    start(work, "1970595432300733");
    EXPECT_EQ(decimal(work.cofactor), "1970595432300733");
    add_factor(number("65539"), work);
    EXPECT_EQ(describe(work), "65539^3 | 7");
    // The cofactor itself as the factor: exponent 1, cofactor 1.
    add_factor(work.cofactor, work);
    EXPECT_EQ(describe(work), "65539^3 7 | 1");
}

}  // namespace
