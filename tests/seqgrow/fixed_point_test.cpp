/*
 * Compares format_fixed character by character with printf's long double output. Each test
 * generates values for expect_as_library, which formats them through our_text and library_text in
 * four width and decimals pairs. The values cover random numbers, exact ties, logarithms and a few
 * extremes.
 */
#include "seqgrow/fixed_point.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>

using namespace seqgrow;

namespace {

std::string library_text(long double x, int width, int decimals)
{
    char text[128];
    std::snprintf(text, sizeof text, "%*.*Lf", width, decimals, x);
    return text;
}

std::string our_text(long double x, int width, int decimals)
{
    char text[128];
    // The returned length alone bounds the string, so the test does not rely on a terminating
    // zero.
    return std::string(text, static_cast<std::size_t>(format_fixed(text, x, width, decimals)));
}

// The two field forms of the files: 8.4 in the .log, 6.2 in the summary.
void expect_as_library(long double x)
{
    for (auto [width, decimals] : {std::pair{8, 4}, std::pair{6, 2}, std::pair{1, 0}, std::pair{12, 9}}) {
        // A failed ASSERT leaves only this helper; the calling loop goes on to its next value.
        ASSERT_EQ(our_text(x, width, decimals), library_text(x, width, decimals))
            << "x = " << library_text(x, 1, 25) << ", width " << width << ", decimals " << decimals;
    }
}

TEST(FormatFixed, AgreesWithTheLibraryOnRandomValues)
{
    std::mt19937_64 random(20261231);
    for (int i = 0; i < 200000; ++i) {
        // Steps of 0.0001 from 0 to 149.9999, plus up to about 0.00009, so digits beyond the
        // fourth decimal take part in rounding.
        const long double x =
            static_cast<long double>(random() % 1500000) / 10000.0L + static_cast<long double>(random() >> 11) * 1e-20L;
        expect_as_library(x);
    }
}

TEST(FormatFixed, RoundsExactTiesToEvenAsTheLibraryDoes)
{
    // Division by a power of two is exact, so real ties occur: k = 1, n = 3 gives 0.125, which
    // becomes 0.12 at two decimals, while 0.375 becomes 0.38.
    for (int n = 0; n < 16; ++n)
        for (long k = 0; k < 20000; ++k) expect_as_library(std::ldexp(static_cast<long double>(k), -n));
}

TEST(FormatFixed, AgreesOnTheLogarithmsOfTerms)
{
    for (long i = 1; i < 300000; ++i) {
        const long double log2 = std::log(static_cast<long double>(i)) * 1.4426950408889634001235L;
        expect_as_library(static_cast<long double>(static_cast<double>(log2)) * 0.3010299957L);
    }
}

TEST(FormatFixed, LeavesWhatItCannotDoToTheLibrary)
{
    // 1e30 with nine decimals takes 41 characters, well within the 128 of the buffers.
    for (long double x : {0.0L, 1e19L, 1e30L, -2.5L, 143.69904L}) expect_as_library(x);
}

}  // namespace
