#include <gtest/gtest.h>

#include <random>
#include <string>

#include "seqgrow/fixed_point.h"
#include "seqgrow/log_line.h"
#include "seqgrow/summary_line.h"
#include "seqgrow_test_support.h"

using namespace platform;
using namespace numbers;
using namespace seqgrow;

namespace {

using seqgrow_test::number;

std::string log_text(std::uint32_t index, const char* t)
{
    std::string s;
    format_log_line(s, index, number<tal_capacity>(t));
    return s;
}

TEST(LogLine, Layout)
{
    EXPECT_EQ(log_text(0, "276"), "   0\t  2.4409");
    EXPECT_EQ(log_text(1, "396"), "   1\t  2.5977");
    EXPECT_EQ(log_text(3, "1"), "   3\t  0.0000");
    EXPECT_EQ(log_text(9999, "8"), "9999\t  0.9031");
    // Zeros inside and at the end of an index stay digits.
    EXPECT_EQ(log_text(10, "8"), "  10\t  0.9031");
    EXPECT_EQ(log_text(100, "8"), " 100\t  0.9031");
    EXPECT_EQ(log_text(1000, "8"), "1000\t  0.9031");
    EXPECT_EQ(log_text(1001, "8"), "1001\t  0.9031");
    EXPECT_EQ(log_text(10000, "8"), "10000\t  0.9031");
    EXPECT_EQ(log_text(65536, "1000000"), "65536\t  6.0000");
    // Five digits and more, with zeros inside and at either end.
    EXPECT_EQ(log_text(10009, "8"), "10009\t  0.9031");
    EXPECT_EQ(log_text(40200, "8"), "40200\t  0.9031");
    EXPECT_EQ(log_text(99999, "8"), "99999\t  0.9031");
    EXPECT_EQ(log_text(100000, "8"), "100000\t  0.9031");
    EXPECT_EQ(log_text(4294967295u, "8"), "4294967295\t  0.9031");
    // 144 digits: the logarithm fills the field.
    const std::string big = "5" + std::string(143, '0');
    EXPECT_EQ(log_text(7, big.c_str()), "   7\t143.6990");
    // 2^480 - 1 and beyond: a last term of 145 or 146 digits widens it.
    EXPECT_EQ(log_text(7, ("3" + std::string(145, '0')).c_str()), "   7\t145.4771");
}

// The logarithm field as the extended-precision logarithm gives it.
std::string reference_log_text(std::uint32_t index, const tal& t)
{
    std::string s;
    append_right_aligned(s, index, 4);
    s += '\t';
    append_fixed(s, decimal_logarithm(t), 8, 4);
    return s;
}

// The line is formed from a quicker logarithm where that decides the
// digits: it must print what the extended-precision one prints, also next to
// a rounding boundary (each pair straddles a logarithm ending in 5 at the
// fifth decimal) and for random numbers of every size.
TEST(LogLine, SameDigitsAsTheExtendedLogarithm)
{
    const char* near_boundary[] = {"132877",
                                   "132878",
                                   "9719635979434",
                                   "9719635979435",
                                   "31626417517967866615",
                                   "31626417517967866616",
                                   "1000115135882276682526748338400",
                                   "1000115135882276682526748338401",
                                   "599445908114643667304757497359528115655",
                                   "599445908114643667304757497359528115656",
                                   "2061341752551283625523448582242479385067779612422591079058183",
                                   "2061341752551283625523448582242479385067779612422591079058184",
                                   "1",
                                   "2",
                                   "10",
                                   "100000000000000000000",
                                   "18446744073709551615",
                                   "18446744073709551616"};
    for (const char* n : near_boundary) {
        const tal t = number<tal_capacity>(n);
        std::string s;
        format_log_line(s, 5, t);
        EXPECT_EQ(s, reference_log_text(5, t)) << n;
    }
    std::mt19937_64 random(7);
    for (int round = 0; round < 20000; ++round) {
        tal t;
        const int limbs = 1 + static_cast<int>(random() % tal_capacity);
        t.words[0] = static_cast<limb>(2 * limbs);
        for (int i = 1; i <= limbs; ++i) t.words[i] = static_cast<limb>(random());
        if (t.words[limbs] == 0) t.words[limbs] = 1;
        std::string s;
        format_log_line(s, 1, t);
        ASSERT_EQ(s, reference_log_text(1, t)) << "limbs " << limbs << " round " << round;
    }
}

TEST(LogLine, WritesCrLfLines)
{
    const std::string path = seqgrow_test::scratch_path("log");
    {
        text_writer log(path);
        log_line(log, 0, number("276"));
        log_line(log, 1, number("396"));
        log.close();
    }
    EXPECT_EQ(seqgrow_test::file_contents(path), "   0\t  2.4409\r\n   1\t  2.5977\r\n");
    std::remove(path.c_str());
}

struct summary_case {
    const char* start;
    std::uint32_t index;
    const char* term;
    bool show_largest;
    std::uint32_t largest_index;
    const char* largest;
    const char* line;
};

TEST(SummaryLine, Layout)
{
    const summary_case cases[] = {
        {"10", 2, "7", true, 1, "8", "    10    2   0.85       1   0.90  7"},
        {"276", 26, "1026060", false, 26, "1026060", "   276   26   6.01                 1026060"},
        {"1064", 2, "1184", true, 1, "1336", "  1064    2   3.07       1   3.13  1184"},
        {"1210", 1, "1184", false, 0, "0", "  1210    1   3.07                 1184"},
        // Indexes of 10000 and more widen their fields.
        {"6", 65535, "6", true, 1, "6", "     6 65535   0.78       1   0.78  6"},
        {"6", 9999, "6", true, 12345, "6", "     6 9999   0.78    12345   0.78  6"},
        // Six digits get no padding, seven get five blanks.
        {"123456", 0, "123456", false, 0, "0", "123456    0   5.09                 123456"},
        {"1234567", 0, "1234567", false, 0, "0", "     1234567    0   6.09                 1234567"},
        // A last term below 2 has no logarithm.
        {"1", 0, "1", false, 0, "0", "     1    0   0                    1"},
        {"0", 0, "0", false, 0, "0", "     0    0   0                    0"},
    };
    for (const summary_case& c : cases) {
        const tal start = number<tal_capacity>(c.start), term = number<tal_capacity>(c.term),
                  largest = number<tal_capacity>(c.largest);
        EXPECT_EQ(summary_line({start, c.index, term, c.show_largest, c.largest_index, largest}), c.line)
            << "start " << c.start;
    }
}

TEST(SummaryLine, LongNumbersAreNeverCut)
{
    const std::string start_digits = "1" + std::string(144, '7');  // 145 digits, padded to 150
    const std::string term_digits = "3" + std::string(145, '1');   // 146 digits, beyond 2^480
    const tal start = number<tal_capacity>(start_digits.c_str()), term = number<tal_capacity>(term_digits.c_str());
    const std::string line = summary_line({start, 12, term, false, 12, term});
    EXPECT_EQ(line, std::string(5, ' ') + start_digits + "   12 145.49                 " + term_digits);
    EXPECT_GT(line.size(), 255u);
}

}  // namespace
