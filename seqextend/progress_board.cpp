#include "seqextend/progress_board.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/console.h"

namespace seqextend {

namespace {

// A post that stays odd this long belongs to a job that was stopped while
// it wrote: it is read as no term.
constexpr int read_attempts = 64;
// The longest line drawn: a start value of 309 digits and the rest.
constexpr std::size_t line_room = 1024;

using board_clock = std::chrono::steady_clock;

std::int64_t since_epoch(board_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// The job is the only writer of its post: `version` is odd from the first
// store to the last.
template <typename Change>
void change_post(progress_post& post, Change change)
{
    const std::uint32_t v = post.version.load(std::memory_order_relaxed);
    post.version.store(v + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    change();
    post.version.store(v + 2, std::memory_order_release);
}

void copy_engine_text(const progress_post& post, char* text)
{
    for (std::size_t w = 0; w < progress_post::text_words; ++w) {
        const std::uint64_t word = post.engine[w].load(std::memory_order_relaxed);
        std::memcpy(text + w * sizeof word, &word, sizeof word);
    }
    text[progress_post::text_words * sizeof(std::uint64_t)] = '\0';
}

}  // namespace

void progress_post::term_begun_now(std::uint32_t at_index, int term_digits)
{
    change_post(*this, [&] {
        index.store(at_index, std::memory_order_relaxed);
        digits.store(term_digits, std::memory_order_relaxed);
        term_begun.store(since_epoch(board_clock::now()), std::memory_order_relaxed);
        in_term.store(true, std::memory_order_relaxed);
    });
}

void progress_post::set_engine(std::string_view what)
{
    char text[text_words * sizeof(std::uint64_t)] = {};
    std::memcpy(text, what.data(), std::min(what.size(), sizeof text));
    change_post(*this, [&] {
        for (std::size_t w = 0; w < text_words; ++w) {
            std::uint64_t word;
            std::memcpy(&word, text + w * sizeof word, sizeof word);
            engine[w].store(word, std::memory_order_relaxed);
        }
    });
}

void progress_post::term_ended()
{
    change_post(*this, [&] { in_term.store(false, std::memory_order_relaxed); });
}

void read_post(const progress_post& post, progress_snapshot& s)
{
    for (int attempt = 0; attempt < read_attempts; ++attempt) {
        const std::uint32_t before = post.version.load(std::memory_order_acquire);
        if (before % 2 != 0) {
            std::this_thread::yield();
            continue;
        }
        s.in_term = post.in_term.load(std::memory_order_relaxed);
        s.index = post.index.load(std::memory_order_relaxed);
        s.digits = post.digits.load(std::memory_order_relaxed);
        s.term_begun = board_clock::time_point(std::chrono::duration_cast<board_clock::duration>(
            std::chrono::nanoseconds(post.term_begun.load(std::memory_order_relaxed))));
        copy_engine_text(post, s.engine);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (post.version.load(std::memory_order_relaxed) == before) return;
    }
    s.in_term = false;
}

std::size_t board_line(const std::vector<std::string>& names, const std::vector<progress_snapshot>& posts,
                       board_clock::time_point now, char* line, std::size_t size)
{
    std::size_t at_work = 0;
    const progress_snapshot* longest = nullptr;
    std::size_t longest_job = 0;
    for (std::size_t job = 0; job < posts.size(); ++job) {
        const progress_snapshot& s = posts[job];
        if (!s.in_term) continue;
        ++at_work;
        if (longest == nullptr || s.term_begun < longest->term_begun) longest = &s, longest_job = job;
    }
    if (size == 0 || longest == nullptr || now - longest->term_begun < progress_redraw_interval) return 0;
    const double seconds = std::chrono::duration<double>(now - longest->term_begun).count();
    int n = std::snprintf(line, size, "%s: index %u, C%d, %s, %.1f s", names[longest_job].c_str(), longest->index,
                          longest->digits, longest->engine, seconds);
    if (n >= 0 && static_cast<std::size_t>(n) < size && at_work > 1)
        n += std::snprintf(line + n, size - static_cast<std::size_t>(n), " (%zu sequences at work)", at_work);
    return n < 0 ? 0 : std::min(static_cast<std::size_t>(n), size - 1);
}

progress_board::progress_board(std::vector<std::string> names, bool wanted) : names_(std::move(names))
{
    if (!wanted || !platform::error_stream_is_terminal()) return;
    memory_ = std::make_unique<platform::shared_memory>(names_.size() * sizeof(progress_post));
    posts_ = static_cast<progress_post*>(memory_->data());
    for (std::size_t job = 0; job < names_.size(); ++job) new (posts_ + job) progress_post;
    snapshots_.resize(names_.size());
    drawing_ = std::jthread([this](const std::stop_token& stop) { keep_drawing(stop); });
    drawing_started_.wait();
}

progress_board::~progress_board()
{
    if (!drawing_.joinable()) return;
    drawing_.request_stop();
    drawing_.join();
    const std::lock_guard<std::mutex> lock(guard_);
    erase_locked();
}

progress_post* progress_board::post(std::size_t job) { return posts_ == nullptr ? nullptr : posts_ + job; }

void progress_board::around_output(const std::function<void()>& write)
{
    const std::lock_guard<std::mutex> lock(guard_);
    erase_locked();
    write();
}

// A line that cannot be written is left out: it only shows what the jobs
// do, and the jobs' own output is checked where it is passed on.
void progress_board::erase_locked()
{
    if (!drawn_) return;
    platform::write_error_stream_now(progress_erase_line);
    drawn_ = false;
}

// Runs beside the forks of the jobs: it neither allocates nor writes
// through a stdio stream, so that no job is forked with a lock held that
// only this thread would release (the allocator's, a stream's). Its
// start-up, which allocates, is over before the first job is forked.
void progress_board::keep_drawing(const std::stop_token& stop)
{
    drawing_started_.count_down();
    char text[line_room];
    std::memcpy(text, progress_erase_line.data(), progress_erase_line.size());
    std::unique_lock<std::mutex> lock(guard_);
    while (!wake_.wait_for(lock, stop, progress_redraw_interval, [] { return false; }) && !stop.stop_requested()) {
        for (std::size_t job = 0; job < names_.size(); ++job) read_post(posts_[job], snapshots_[job]);
        const std::size_t length = board_line(names_, snapshots_, board_clock::now(), text + progress_erase_line.size(),
                                              sizeof text - progress_erase_line.size());
        if (length == 0) {
            erase_locked();
            continue;
        }
        drawn_ = platform::write_error_stream_now(std::string_view(text, progress_erase_line.size() + length));
    }
}

}  // namespace seqextend
