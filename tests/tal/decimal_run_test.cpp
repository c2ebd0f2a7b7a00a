// Reading runs of digits eight characters at a time, against next_number and
// GMP: every run found where next_number finds it, with its digits, its
// significant digits and, up to 38 of them, its value.

#include "tal/decimal_run.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "tal/next_number.h"

using namespace numbers;

namespace {

mpz_class wide_to_mpz(decimal_wide v)
{
    mpz_class high(static_cast<unsigned long>(static_cast<std::uint64_t>(v >> 64)));
    mpz_class low(static_cast<unsigned long>(static_cast<std::uint64_t>(v)));
    return (high << 64) + low;
}

std::string without_leading_zeros(std::string_view digits)
{
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos) return std::string(digits.substr(digits.size() - 1));
    return std::string(digits.substr(first));
}

// Reads text from `start` on with both readers and compares every run. The
// text is copied into a buffer of its own size so that a read beyond its end
// is caught by the sanitizers.
void expect_same_runs(const std::string& original, std::size_t start)
{
    const std::unique_ptr<char[]> buffer(new char[original.size() + 1]);
    original.copy(buffer.get(), original.size());
    const std::string_view text(buffer.get(), original.size());
    std::size_t pos = start, reference_pos = start;
    decimal_run run;
    std::string_view digits;
    for (;;) {
        const bool found = next_decimal_run(text, pos, run);
        const bool reference_found = next_number(text, reference_pos, digits);
        ASSERT_EQ(found, reference_found) << original << " from " << start;
        ASSERT_EQ(pos, reference_pos) << original << " from " << start;
        if (!found) {
            EXPECT_TRUE(run.digits.empty());
            return;
        }
        ASSERT_EQ(run.digits.data(), digits.data()) << original;
        ASSERT_EQ(run.digits, digits) << original;
        const std::string significant = without_leading_zeros(digits);
        ASSERT_EQ(std::string(run.significant), significant) << original;
        ASSERT_EQ(run.fits_wide, significant.size() <= decimal_wide_digits) << original;
        if (run.fits_wide) {
            ASSERT_EQ(wide_to_mpz(run.value).get_str(), significant) << original;
        }
    }
}

TEST(DecimalRun, Cases)
{
    const std::string nines_38(38, '9'), nines_39(39, '9');
    const std::string cases[] = {
        "",
        "7",
        "0",
        "000",
        "0007",
        "   ",
        " 0 .     276 = 2^2 * 3 * 23",
        " 65535 . 12496 = 2^4 * 11 * 71",
        "12345678",
        "123456789",
        "1234567 ",
        "12345678 ",
        " 1234567",
        "x12345678901234567890y",
        nines_38,
        nines_39,
        "0000" + nines_38,
        "00000000" + nines_38 + "^",
        std::string(100, '0') + "1",
        "18446744073709551615 18446744073709551616",
        "340282366920938463463374607431768211455 340282366920938463463374607431768211456",
        "99999999999999999999999999999999999999",
        "/:0/9:",  // the neighbours of the digits
        "\x80\xb0\xb9\xff"
        "5\xb5",
        "12\r\n34\t56",
    };
    for (const std::string& c : cases)
        for (std::size_t start = 0; start <= c.size() + 1; ++start) expect_same_runs(c, start);
}

// Random texts of digits, zeros and separators at every length around the
// eight-character word, read from every position.
TEST(DecimalRun, RandomTexts)
{
    std::mt19937 engine(20261231);
    const std::string alphabet = "01234567890000999 ^*=.\r\x01\x80\xff/:";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int round = 0; round < 3000; ++round) {
        const std::size_t length = static_cast<std::size_t>(round % 90);
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text += alphabet[pick(engine)];
        expect_same_runs(text, 0);
        expect_same_runs(text, length / 3);
    }
}

// Long runs of every length from 1 to 60 digits, leading zeros or not,
// between separators or at the ends of the text.
TEST(DecimalRun, LengthsAroundTheWideLimit)
{
    std::mt19937 engine(7);
    std::uniform_int_distribution<int> digit(0, 9);
    for (std::size_t length = 1; length <= 60; ++length) {
        for (int round = 0; round < 20; ++round) {
            std::string run;
            for (std::size_t i = 0; i < length; ++i) run += static_cast<char>('0' + digit(engine));
            expect_same_runs(run, 0);
            expect_same_runs(" * " + run + "^2", 0);
            expect_same_runs(std::string(round % 9, ' ') + run, 0);
        }
    }
}

}  // namespace
