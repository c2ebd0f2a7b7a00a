/*
 * Checks the upper limit for terms, a shared global that one call sets to its default and another
 * sets from a mantissa and a decimal exponent given as text. Expected values are built as exact
 * GMP integers and compared as decimal strings, so no rounding can hide an error. Each test sets
 * the default first, since the limit outlives a test.
 */
#include "seqgrow/upper_limit.h"

#include <gtest/gtest.h>

#include <string>

#include "seqgrow_test_support.h"

using namespace platform;
using namespace numbers;
using namespace seqgrow;

namespace {

using seqgrow_test::decimal;

mpz_class power(unsigned long base, unsigned long e)
{
    mpz_class r;
    mpz_ui_pow_ui(r.get_mpz_t(), base, e);
    return r;
}

TEST(UpperLimit, DefaultIsTheDoubleNearestTenToThe144)
{
    set_default_upper_limit();
    // The factor has 53 bits, so the value has 53 + 426 = 479 bits, which fill 30 limbs of 16
    // bits.
    EXPECT_EQ(decimal(upper_limit), mpz_class(5770611636116085 * power(2, 426)).get_str());
    EXPECT_EQ(tal_limbs(upper_limit), 30);
}

// The limit expected is mantissa * 10^exponent, or 2^short_tal_bits where that product is larger.
struct limit_case {
    std::string mantissa, exponent;
    mpz_class limit;
};

TEST(UpperLimit, LimitMode)
{
    // Larger inputs are accepted and capped here, not refused; a zero mantissa gives 0 however
    // long the exponent is.
    const mpz_class largest = power(2, short_tal_bits);
    const limit_case cases[] = {
        {"7", "59", 7 * power(10, 59)},
        {"1", "6", 1000000},
        {"0", "5", 0},
        {"000", "999999999999999999999", 0},
        // beyond the default limit, as far as the slots go
        {"1", "144", power(10, 144)},
        {"4", "144", 4 * power(10, 144)},
        {"1", "300", power(10, 300)},
        {"1", "308", power(10, 308)},  // just below 2^1024 = 1.797 * 10^308
        {"2", "308", largest},
        {"1", "309", largest},
        {"1", "99999999999999999999", largest},
        {"0007", "0059", 7 * power(10, 59)},
        // 2^1024 = 1.79769313486231590772... * 10^308
        {"17976931348623159077", "289", mpz_class("17976931348623159077") * power(10, 289)},
        {"17976931348623159078", "289", largest},
        {std::string(308, '9'), "0", power(10, 308) - 1},
        {std::string(309, '9'), "0", largest},
        {"1" + std::string(308, '0'), "0", power(10, 308)},
        {"8128", "0", 8128},
    };
    for (const limit_case& c : cases) {
        // Starting from the default keeps a case from passing on the limit its predecessor left.
        set_default_upper_limit();
        EXPECT_TRUE(set_upper_limit(c.mantissa, c.exponent)) << c.mantissa << " " << c.exponent;
        EXPECT_EQ(decimal(upper_limit), c.limit.get_str()) << c.mantissa << " " << c.exponent;
    }
}

TEST(UpperLimit, RejectsWhatIsNotADigitRun)
{
    // Both parts must be non-empty and all digits: signs, blanks and points are refused in either.
    const char* bad[][2] = {{"", "5"},   {"7", ""},    {"7x", "59"}, {"7", "5 9"}, {"+7", "59"},
                            {"7", "-1"}, {" 7", "59"}, {"7", "$10"}, {"7.5", "2"}};
    for (const auto& b : bad) {
        set_default_upper_limit();
        EXPECT_FALSE(set_upper_limit(b[0], b[1])) << '"' << b[0] << "\" \"" << b[1] << '"';
        EXPECT_EQ(decimal(upper_limit), mpz_class(5770611636116085 * power(2, 426)).get_str())
            << "a rejected limit leaves the limit alone";
    }
}

}  // namespace
