// Finding the runs of decimal digits in a line of text.

#include "tal/next_number.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

using namespace numbers;

namespace {

TEST(NextNumber, FindsEachRunOfDigitsInTurn)
{
    // The last run touches the end of the text, so it must be returned without a character after
    // it. Leading zeros are kept, as in 0034.
    std::string_view text = "ab12..0034^x5";
    std::size_t pos = 0;
    std::string_view digits;
    std::vector<std::string> runs;
    while (next_number(text, pos, digits)) runs.emplace_back(digits);
    EXPECT_EQ(runs, (std::vector<std::string>{"12", "0034", "5"}));
    EXPECT_EQ(pos, text.size());
    // Assigning inside the call restarts the search from 0 each time.
    EXPECT_FALSE(next_number("", pos = 0, digits));
    EXPECT_FALSE(next_number(" = * ^ ", pos = 0, digits));
}

}  // namespace
