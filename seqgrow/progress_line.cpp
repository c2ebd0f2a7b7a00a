#include "seqgrow/progress_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace seqgrow {

namespace {

// Standard error, unbuffered by the stream: each piece goes out at once. A
// failure to draw is no failure of the run, whose results are in files.
void write_error_stream(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

progress_throttle::progress_throttle(progress_clock::time_point start) : next_(start + progress_first_delay) {}

bool progress_throttle::due(progress_clock::time_point now)
{
    if (now < next_) return false;
    next_ = now + progress_redraw_interval;
    return true;
}

progress_line::progress_line(bool shown, bool screen_shared)
    : progress_line(shown, screen_shared, write_error_stream, progress_clock::now())
{}

progress_line::progress_line(bool shown, bool screen_shared, sink out, progress_clock::time_point start)
    : shown_(shown), screen_shared_(screen_shared), out_(std::move(out)), throttle_(start)
{}

progress_line::~progress_line() { clear(); }

void progress_line::draw(std::string_view text)
{
    std::string line = "\r";
    line += text;
    // Blanks over the rest of a longer text drawn before.
    if (text.size() < width_) line.append(width_ - text.size(), ' ');
    out_(line);
    width_ = std::max(width_, text.size());
}

void progress_line::clear()
{
    if (width_ == 0) return;
    std::string line = "\r";
    line.append(width_, ' ');
    line += '\r';
    out_(line);
    width_ = 0;
}

std::string progress_text(std::string_view name, std::uint32_t index, std::size_t sequence)
{
    return "seqgrow: " + std::string(name) + ", term " + std::to_string(index) + " (sequence " +
           std::to_string(sequence) + ")";
}

}  // namespace seqgrow
