#pragma once
// The progress line of a long run: one line on standard error, redrawn in
// place at most progress_redraws_per_second times a second and erased when
// the run ends, and before the run writes a line of its own to a screen on
// the same terminal. Only a run that goes on for longer than
// progress_first_delay shows it at all.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace seqgrow {

using progress_clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds progress_first_delay{500};
constexpr int progress_redraws_per_second = 10;
constexpr std::chrono::milliseconds progress_redraw_interval{1000 / progress_redraws_per_second};

// When the next redraw is due: not before the first delay has passed since
// the start, then not within the redraw interval of the last one.
class progress_throttle {
public:
    explicit progress_throttle(progress_clock::time_point start);
    // Whether a redraw is due at `now`; when it is, it counts as done.
    bool due(progress_clock::time_point now);

private:
    progress_clock::time_point next_;
};

class progress_line {
public:
    using sink = std::function<void(std::string_view)>;

    // A progress line on standard error when `shown`; otherwise every call
    // does nothing. `screen_shared`: standard output is a terminal too, and
    // the line makes room for every line written there.
    progress_line(bool shown, bool screen_shared);
    // The same, written to `out` and timed from `start` (for tests).
    progress_line(bool shown, bool screen_shared, sink out, progress_clock::time_point start);
    ~progress_line();
    progress_line(const progress_line&) = delete;
    progress_line& operator=(const progress_line&) = delete;

    // Whether a redraw is due now (cheap; the text need not be built else).
    bool due() { return shown_ && throttle_.due(progress_clock::now()); }
    bool due(progress_clock::time_point now) { return shown_ && throttle_.due(now); }
    // Draws `text` over what the line showed.
    void draw(std::string_view text);
    // Erases the line, when it shows something.
    void clear();
    // Erases the line before a line on the screen, when the two share it.
    void make_room()
    {
        if (screen_shared_) clear();
    }

private:
    bool shown_;
    bool screen_shared_;
    sink out_;
    progress_throttle throttle_;
    std::size_t width_ = 0;
};

// The text of the progress line: "seqgrow: 276, term 1234 (sequence 3)".
std::string progress_text(std::string_view name, std::uint32_t index, std::size_t sequence);

}  // namespace seqgrow
