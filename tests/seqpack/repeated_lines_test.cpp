// Lines of a cycle recalled instead of read again.

#include "seqpack/repeated_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

record_buffer records_of(std::uint16_t mark)
{
    record_buffer records;
    records.words[0] = 1;
    records.words[1] = mark;
    records.count = 2;
    return records;
}

// " index" followed by `tail`.
std::string line_text(int index, const std::string& tail)
{
    std::string text = " ";
    text += std::to_string(index);
    text += tail;
    return text;
}

// " . term = x"
std::string tail_of(int term)
{
    std::string tail = " . ";
    tail += std::to_string(term);
    tail += " = x";
    return tail;
}

// Remembers a cycle of `period` lines (terms 100, 101, ...; each line's
// records marked with its term) twice over, so that the cycle is known.
void remember_cycle(repeated_lines& lines, int period, int& index)
{
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < period; ++k, ++index) {
            const int term = 100 + k;
            lines.remember(line_text(index, tail_of(term)), term, records_of(static_cast<std::uint16_t>(term)));
        }
    }
}

TEST(RepeatedLines, RecallsTheLineACycleBefore)
{
    for (int period : {1, 2, 5, 28, repeated_lines::period_capacity}) {
        repeated_lines lines;
        int index = 0;
        remember_cycle(lines, period, index);
        // The cycle goes on: every line is recalled with its own index and
        // the records of its term, however far.
        for (int n = 0; n < 3 * period + 5; ++n, ++index) {
            const int term = 100 + n % period;
            std::uint16_t read = 0;
            record_buffer records;
            ASSERT_TRUE(lines.recall(line_text(index, tail_of(term)), read, records)) << period << " " << n;
            EXPECT_EQ(read, index);
            ASSERT_EQ(records.count, 2);
            EXPECT_EQ(records.words[1], term);
        }
    }
}

TEST(RepeatedLines, OnlyTheSameTextBehindTheIndex)
{
    struct recall_case {
        const char* what;
        std::string line;
        bool recalled;
    };
    // A 2-cycle remembered up to index 3: index 4 repeats " . 100 = x".
    const std::vector<recall_case> cases = {
        {"the line", " 4 . 100 = x", true},
        {"any index", "77 . 100 = x", true},
        {"index with leading zeros", " 0004 . 100 = x", true},
        {"the other term", " 4 . 101 = x", false},
        {"a blank more", " 4 .  100 = x", false},
        {"one character less", " 4 . 100 = ", false},
        {"one character more", " 4 . 100 = x ", false},
        {"index too big", " 65536 . 100 = x", false},
        {"no index", " . 100 = x", false},
        {"nothing", "", false},
    };
    for (const recall_case& c : cases) {
        repeated_lines lines;
        int index = 0;
        remember_cycle(lines, 2, index);
        std::uint16_t read = 0;
        record_buffer records;
        EXPECT_EQ(lines.recall(c.line, read, records), c.recalled) << c.what;
    }
}

TEST(RepeatedLines, NoCycleNoRecall)
{
    // Too long a cycle, a term seen again after another kind of line, and
    // lines without a term seen twice.
    repeated_lines lines;
    int index = 0;
    remember_cycle(lines, repeated_lines::period_capacity + 1, index);
    std::uint16_t read = 0;
    record_buffer records;
    EXPECT_FALSE(lines.recall(line_text(index, tail_of(100)), read, records));

    repeated_lines broken;
    broken.remember(" 0 . 100 = x", 100, records_of(100));
    broken.skip();
    EXPECT_FALSE(broken.recall(" 2 . 100 = x", read, records));
    broken.remember(" 2 . 100 = x", 100, records_of(100));
    // Line 2 repeats line 0 (2 lines back): line 3 is expected to repeat
    // line 1, which was not a usual line.
    EXPECT_FALSE(broken.recall(" 3 . 100 = x", read, records));

    // A line whose text is too long to remember: the cycle is found, but
    // that line is read again.
    repeated_lines long_lines;
    std::string tail = tail_of(100);
    tail.append(200, 'x');
    long_lines.remember(line_text(0, tail), 100, records_of(100));
    long_lines.remember(line_text(1, tail), 100, records_of(100));
    EXPECT_FALSE(long_lines.recall(line_text(2, tail), read, records));
}

}  // namespace
