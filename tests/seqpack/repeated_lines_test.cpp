// Lines of a cycle recalled instead of read again.

#include "seqpack/repeated_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using namespace numbers;
using namespace formats;
using namespace seqpack;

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

// Remembers the lines of a cycle of `period` lines (terms 100, 101, ...;
// each line's records marked with its term) until it is known: the first
// term seen again tells the cycle's length, the round behind it is kept.
void remember_cycle(repeated_lines& lines, int period, int& index)
{
    for (; index <= 2 * period; ++index) {
        const int term = 100 + index % period;
        lines.remember(line_text(index, tail_of(term)), term, records_of(static_cast<std::uint16_t>(term)));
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
            const int term = 100 + index % period;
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
    // A 2-cycle remembered up to index 4: index 5 repeats " . 101 = x".
    const std::vector<recall_case> cases = {
        {"the line", " 5 . 101 = x", true},
        {"any index", "77 . 101 = x", true},
        {"index with leading zeros", " 0005 . 101 = x", true},
        {"the other term", " 5 . 100 = x", false},
        {"a blank more", " 5 .  101 = x", false},
        {"one character less", " 5 . 101 = ", false},
        {"one character more", " 5 . 101 = x ", false},
        {"index too big", " 65536 . 101 = x", false},
        {"no index", " . 101 = x", false},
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
    const int term = 100 + index % (repeated_lines::period_capacity + 1);
    EXPECT_FALSE(lines.recall(line_text(index, tail_of(term)), read, records));

    repeated_lines broken;
    broken.remember(" 0 . 100 = x", 100, records_of(100));
    broken.skip();
    EXPECT_FALSE(broken.recall(" 2 . 100 = x", read, records));
    broken.remember(" 2 . 100 = x", 100, records_of(100));
    // Line 2 repeats line 0: the round from line 3 on is not kept yet.
    EXPECT_FALSE(broken.recall(" 3 . 100 = x", read, records));
    broken.remember(" 3 . 100 = x", 100, records_of(100));
    broken.remember(" 4 . 100 = x", 100, records_of(100));
    EXPECT_TRUE(broken.recall(" 5 . 100 = x", read, records));
    // Another kind of line ends the cycle.
    broken.skip();
    EXPECT_FALSE(broken.recall(" 7 . 100 = x", read, records));

    // A 1-cycle of a line whose text is too long to keep is read again and
    // again; the same with a short text is recalled from its third line on.
    for (const int extra : {200, 0}) {
        repeated_lines same;
        std::string tail = tail_of(100);
        tail.append(static_cast<std::size_t>(extra), 'x');
        same.remember(line_text(0, tail), 100, records_of(100));
        same.remember(line_text(1, tail), 100, records_of(100));
        EXPECT_FALSE(same.recall(line_text(2, tail), read, records));
        same.remember(line_text(2, tail), 100, records_of(100));
        EXPECT_EQ(same.recall(line_text(3, tail), read, records), extra == 0);
    }
}

}  // namespace
