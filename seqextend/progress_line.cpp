#include "seqextend/progress_line.h"

#include <cstdio>

#include "seqextend/durable_file.h"

namespace seqextend {

namespace {
constexpr auto redraw_interval = std::chrono::milliseconds(100);
constexpr const char* erase_line = "\r\x1b[K";
}  // namespace

progress_line::progress_line(bool wanted) : shown_enabled_(wanted && platform::error_stream_is_terminal()) {}

progress_line::~progress_line() { clear(); }

void progress_line::term_begun(const std::string& start, std::uint32_t index, int digits)
{
    start_ = start;
    index_ = index;
    digits_ = digits;
    engine_ = "trial division";
    term_begun_ = std::chrono::steady_clock::now();
    draw(false);
}

void progress_line::engine(const std::string& what)
{
    engine_ = what;
    draw(true);
}

void progress_line::clear()
{
    if (!drawn_) return;
    std::fputs(erase_line, stderr);
    std::fflush(stderr);
    drawn_ = false;
}

void progress_line::draw(bool now)
{
    if (!shown_enabled_) return;
    const auto t = std::chrono::steady_clock::now();
    if (!now && drawn_ && t - last_draw_ < redraw_interval) return;
    last_draw_ = t;
    const double seconds = std::chrono::duration<double>(t - term_begun_).count();
    std::fprintf(stderr, "%s%s: index %u, C%d, %s, %.1f s", erase_line, start_.c_str(), index_, digits_,
                 engine_.c_str(), seconds);
    std::fflush(stderr);
    drawn_ = true;
}

}  // namespace seqextend
