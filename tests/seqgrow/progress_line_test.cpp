/*
 * Checks when the progress line may be redrawn and exactly what it writes. Time is passed in as a
 * parameter, so the tests step through seconds without waiting. Output goes to a sink that records
 * each write as one piece, which lets them count writes as well as compare text.
 */
#include "seqgrow/progress_line.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace seqgrow;

namespace {

using std::chrono::milliseconds;

const progress_clock::time_point start{};

TEST(ProgressThrottle, NothingBeforeTheFirstDelayThenAtMostTenASecond)
{
    progress_throttle throttle(start);
    EXPECT_FALSE(throttle.due(start));
    EXPECT_FALSE(throttle.due(start + progress_first_delay - milliseconds(1)));
    EXPECT_TRUE(throttle.due(start + progress_first_delay));
    // A term every millisecond for ten seconds: about ten redraws a second.
    int redraws = 0;
    // The call that just returned true counts as a redraw. The loop then covers 1 to 10000 ms
    // after it, so a gap of 100 ms gives 100 redraws and one of 101 ms gives 99.
    const auto from = start + progress_first_delay + milliseconds(1);
    for (milliseconds t{0}; t < milliseconds(10000); t += milliseconds(1)) redraws += throttle.due(from + t) ? 1 : 0;
    EXPECT_GE(redraws, 95);
    EXPECT_LE(redraws, 100);
}

struct drawn {
    std::vector<std::string> pieces;
    progress_line::sink sink()
    {
        // The lambda holds this, so the drawn object must outlive the line and stay where it is;
        // the tests declare it first. The text is copied because a view does not own its
        // characters.
        return [this](std::string_view text) { pieces.emplace_back(text); };
    }
};

TEST(ProgressLine, DrawsOverItselfAndErasesWhatItShowed)
{
    drawn out;
    progress_line line(true, true, out.sink(), start);
    line.clear();  // nothing shown: nothing written
    EXPECT_TRUE(out.pieces.empty());
    EXPECT_FALSE(line.due(start));
    ASSERT_TRUE(line.due(start + progress_first_delay));
    line.draw("seqgrow: 276, term 1000 (sequence 1)");
    line.draw("seqgrow: 6, term 9 (sequence 2)");
    // make_room and clear together add a single piece: once the line is erased, there is nothing
    // left to erase.
    line.make_room();
    line.clear();
    ASSERT_EQ(out.pieces.size(), 3u);
    EXPECT_EQ(out.pieces[0], "\rseqgrow: 276, term 1000 (sequence 1)");
    // The shorter text blanks out the rest of the longer one.
    EXPECT_EQ(out.pieces[1], "\rseqgrow: 6, term 9 (sequence 2)" + std::string(5, ' '));
    // 36 blanks, not 31: the second text has 31 characters, but its five padding blanks count as
    // shown too.
    EXPECT_EQ(out.pieces[2], "\r" + std::string(36, ' ') + "\r");
}

TEST(ProgressLine, StaysWhenTheScreenIsElsewhere)
{
    drawn out;
    progress_line line(true, false, out.sink(), start);
    ASSERT_TRUE(line.due(start + progress_first_delay));
    line.draw("seqgrow: 6, term 9 (sequence 2)");
    // With the second flag false, make_room writes nothing and the line stays up; clear still
    // erases it.
    line.make_room();
    EXPECT_EQ(out.pieces.size(), 1u);
    line.clear();
    EXPECT_EQ(out.pieces.size(), 2u);
}

TEST(ProgressLine, HiddenLineIsNeverDue)
{
    drawn out;
    progress_line line(false, true, out.sink(), start);
    // Even an hour, far past the first delay, does not make a line due when its first flag is
    // false.
    EXPECT_FALSE(line.due(start + std::chrono::hours(1)));
    EXPECT_TRUE(out.pieces.empty());
}

TEST(ProgressLine, Text) { EXPECT_EQ(progress_text("276", 1234, 3), "seqgrow: 276, term 1234 (sequence 3)"); }

}  // namespace
