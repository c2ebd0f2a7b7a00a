#include "seqextend/progress_line.h"

#include <cstdio>

#include "seqextend/durable_file.h"
#include "seqextend/progress_board.h"

namespace seqextend {

namespace {
// Every term begins with the small primes.
constexpr const char* first_engine = "trial division";
}  // namespace

progress_line::progress_line(bool wanted, progress_post* post)
    : shown_enabled_(wanted && post == nullptr && platform::error_stream_is_terminal()), post_(wanted ? post : nullptr)
{
    if (shown_enabled_) redrawing_ = std::jthread([this](const std::stop_token& stop) { keep_redrawing(stop); });
}

progress_line::~progress_line()
{
    if (redrawing_.joinable()) {
        redrawing_.request_stop();
        redrawing_.join();
    }
    clear();
}

void progress_line::term_begun(const std::string& start, std::uint32_t index, int digits)
{
    if (post_ != nullptr) {
        post_->set_engine(first_engine);
        post_->term_begun_now(index, digits);
    }
    if (!shown_enabled_) return;
    const std::lock_guard<std::mutex> lock(guard_);
    start_ = start;
    index_ = index;
    digits_ = digits;
    engine_ = first_engine;
    term_begun_ = std::chrono::steady_clock::now();
    in_term_ = true;
}

void progress_line::engine(const std::string& what)
{
    if (post_ != nullptr) post_->set_engine(what);
    if (!shown_enabled_) return;
    const std::lock_guard<std::mutex> lock(guard_);
    engine_ = what;
}

void progress_line::clear()
{
    if (post_ != nullptr) post_->term_ended();
    if (!shown_enabled_) return;
    const std::lock_guard<std::mutex> lock(guard_);
    in_term_ = false;
    clear_locked();
}

void progress_line::note(const std::string& line)
{
    std::fflush(stdout);
    const std::lock_guard<std::mutex> lock(guard_);
    clear_locked();
    std::fprintf(stderr, "seqextend: %s\n", line.c_str());
    std::fflush(stderr);
}

void progress_line::clear_locked()
{
    if (!drawn_) return;
    std::fputs(progress_erase_line.data(), stderr);
    std::fflush(stderr);
    drawn_ = false;
}

void progress_line::draw_locked(std::chrono::steady_clock::time_point now)
{
    last_draw_ = now;
    const double seconds = std::chrono::duration<double>(now - term_begun_).count();
    std::fprintf(stderr, "%s%s: index %u, C%d, %s, %.1f s", progress_erase_line.data(), start_.c_str(), index_, digits_,
                 engine_.c_str(), seconds);
    std::fflush(stderr);
    drawn_ = true;
}

// Terms that take less than a redraw interval are not shown at all: the
// line would only flicker.
void progress_line::keep_redrawing(const std::stop_token& stop)
{
    std::unique_lock<std::mutex> lock(guard_);
    while (!wake_.wait_for(lock, stop, progress_redraw_interval, [] { return false; }) && !stop.stop_requested()) {
        const auto now = std::chrono::steady_clock::now();
        if (in_term_ && now - term_begun_ >= progress_redraw_interval) draw_locked(now);
    }
}

}  // namespace seqextend
