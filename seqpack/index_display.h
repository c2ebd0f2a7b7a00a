#pragma once
// The running display of a conversion: "<name> : " and, behind it, the
// offset of the line being converted.
//
// On a terminal the offset is drawn in place by a carriage-return redraw.
// With a clock the redraws are paced: the first offset of a line is drawn
// at once, later ones only when redraw_interval has passed since the last
// redraw, and the latest offset is drawn before a message and at the end,
// so that the line always stands at its true final value; a file of 65,536
// lines costs a few dozen redraws, not 65,536. Without a clock every offset
// is drawn. Elsewhere (a pipe, a file) no control codes are written: the display is
// written once, with its final value, when the line is ended. A message
// always gets a line of its own; the display line before it is written as it
// stood, and the next offset starts a fresh "<name> : " line.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/text_file.h"

namespace seqpack {

// At most about ten redraws a second.
constexpr std::chrono::milliseconds redraw_interval{100};

// The time that paces the redraws; tests give their own.
using display_clock = std::function<std::chrono::steady_clock::time_point()>;

// The system's monotonic clock.
std::chrono::steady_clock::time_point display_time_now();

class index_display {
public:
    // Every offset drawn on a terminal.
    index_display(platform::text_writer& screen, bool terminal);
    // Redraws on a terminal paced by the clock.
    index_display(platform::text_writer& screen, bool terminal, display_clock clock);

    // Begins the line of one file: "<name> : ", no line end.
    void begin(std::string_view name);
    // Shows the offset of the line being converted.
    void show(std::uint16_t offset);
    // Frees the screen line for a message: a line holding the display (or
    // only "<name> : ") is completed and ended.
    void begin_message();
    // Writes one whole message line.
    void message(std::string_view text);
    // Ends the file's line: the display's final value, then the line end.
    // After a message with no offset shown since, there is nothing to end.
    void end();

private:
    void write_prefix();
    void write_pending();
    void redraw(std::uint16_t offset);
    bool redraw_due();
    void end_open_line();

    platform::text_writer& screen_;
    bool terminal_;
    display_clock clock_;  // empty: no pacing
    std::string name_;
    bool line_open_ = false;    // the screen line holds "<name> : ..."
    bool has_pending_ = false;  // an offset not yet written
    std::uint16_t pending_ = 0;
    bool drawn_ = false;  // an offset was drawn on the open terminal line
    std::chrono::steady_clock::time_point last_redraw_{};
};

}  // namespace seqpack
