// The values of --time, --digits and the like.

#include "seqextend/run_limits.h"

#include <gtest/gtest.h>

using namespace seqextend;

namespace {

TEST(RunLimits, Durations)
{
    const struct {
        const char* text;
        double seconds;  // 0: refused
    } cases[] = {
        {"90", 90}, {"90s", 90}, {"2m", 120}, {"1.5h", 5400}, {"2d", 172800}, {"0.25", 0.25}, {"", 0},    {"s", 0},
        {"0", 0},   {"-5", 0},   {"5x", 0},   {"5 m", 0},     {"m5", 0},      {"inf", 0},     {"nan", 0}, {"1e400", 0},
    };
    for (const auto& c : cases) {
        const std::optional<double> got = read_duration(c.text);
        if (c.seconds == 0)
            EXPECT_FALSE(got) << c.text;
        else
            EXPECT_EQ(got.value_or(-1), c.seconds) << c.text;
    }
}

TEST(RunLimits, Counts)
{
    EXPECT_EQ(read_count("95", 1, 309), 95u);
    EXPECT_EQ(read_count("309", 1, 309), 309u);
    EXPECT_FALSE(read_count("310", 1, 309));
    EXPECT_FALSE(read_count("0", 1, 309));
    EXPECT_FALSE(read_count("", 1, 309));
    EXPECT_FALSE(read_count("-1", 0, 65535));
    EXPECT_FALSE(read_count("12a", 0, 65535));
    EXPECT_FALSE(read_count("99999999999999999999999", 0, 65535));
}

}  // namespace
