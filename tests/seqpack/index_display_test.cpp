// The running display on a terminal, paced by a clock of the test's own.

#include "seqpack/index_display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/text_file.h"

using namespace platform;
using namespace seqpack;

namespace {

using clock_time = std::chrono::steady_clock::time_point;

class PacedDisplay : public testing::Test {
protected:
    clock_time now{};
    index_display display{text_writer::screen(), true, [this] { return now; }};

    void wait(std::chrono::milliseconds span) { now += span; }

    void SetUp() override { testing::internal::CaptureStdout(); }
    std::string screen()
    {
        text_writer::screen().flush();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(PacedDisplay, FirstLatestBeforeAMessageAndFinalValue)
{
    display.begin("564");
    display.show(0);  // the first: at once
    display.show(1);  // too soon: held
    display.show(2);
    wait(redraw_interval);
    display.show(3);  // the interval has passed
    display.show(4);
    display.message("   *** message");  // 4 is drawn before it
    display.show(5);                    // a fresh line: at once
    wait(redraw_interval - std::chrono::milliseconds(1));
    display.show(6);
    display.end();  // the final value
    display.begin("7");
    display.show(9);  // a new file's first offset: at once
    display.end();
    EXPECT_EQ(screen(), "564 : \r564 : 0  \r564 : 3  \r564 : 4  \n   *** message\n\r564 : 5  \r564 : 6  \n"
                        "7 : \r7 : 9  \n");
}

TEST_F(PacedDisplay, NothingHeldIsDrawnTwice)
{
    display.begin("10");
    display.show(0);
    display.message("   *** first");  // 0 stands: no redraw before it
    display.begin_message();          // nothing open: nothing written
    display.end();
    EXPECT_EQ(screen(), "10 : \r10 : 0  \n   *** first\n");
}

TEST_F(PacedDisplay, ALongFileCostsAboutTenRedrawsASecond)
{
    // 65,536 offsets over 3.2768 seconds, 50 microseconds apart.
    display.begin("1");
    for (int offset = 0; offset < 65536; ++offset) {
        display.show(static_cast<std::uint16_t>(offset));
        wait(std::chrono::milliseconds(offset % 20 == 0 ? 1 : 0));
    }
    display.end();
    const std::string out = screen();
    std::size_t redraws = 0;
    for (char c : out) redraws += c == '\r';
    // 3.28 s at ten a second, the first value and the final one.
    EXPECT_LE(redraws, 35u);
    EXPECT_GE(redraws, 30u);
    EXPECT_TRUE(out.ends_with("\r1 : 65535  \n")) << out.substr(out.size() - 40);
}

}  // namespace
