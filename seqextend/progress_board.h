#pragma once
// The progress of a parallel run on one line. Each job (a process of its
// own) posts the term it works on and the engine at work to its post, in
// memory shared with the run; the run draws one line on standard error,
// where that is a terminal: the term that has taken longest so far, and how
// many sequences are at work.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/shared_memory.h"

namespace seqextend {

// At most four redraws a second: a line that changes faster cannot be read;
// a term done sooner is not shown at all.
constexpr auto progress_redraw_interval = std::chrono::milliseconds(250);
// Back to the line's start, and the line erased (a literal: data() ends in
// a NUL).
constexpr std::string_view progress_erase_line = "\r\x1b[K";

// A job's post. Written by the job alone and read by the run at any time:
// every field is atomic, and `version` is odd while the job changes them,
// so that the run reads a consistent post or tries again.
struct progress_post {
    static constexpr std::size_t text_words = 8;

    std::atomic<std::uint32_t> version{0};
    std::atomic<bool> in_term{false};
    std::atomic<std::uint32_t> index{0};
    std::atomic<std::int32_t> digits{0};
    std::atomic<std::int64_t> term_begun{0};  // steady clock, nanoseconds: the same in every process
    std::atomic<std::uint64_t> engine[text_words] = {};

    void term_begun_now(std::uint32_t at_index, int term_digits);
    void set_engine(std::string_view what);  // cut to the text's room
    void term_ended();
};

// What a post held at one moment. Reading it allocates nothing: the run
// draws beside the forks of its jobs, and a job forked while the drawing
// thread held the allocator's lock would wait for it for ever.
struct progress_snapshot {
    bool in_term = false;
    std::uint32_t index = 0;
    int digits = 0;
    std::chrono::steady_clock::time_point term_begun;
    char engine[progress_post::text_words * sizeof(std::uint64_t) + 1] = {};
};

void read_post(const progress_post& post, progress_snapshot& snapshot);

// Writes the line for the longest-running term among those at work into
// `line` (cut to `size` - 1 bytes, and a NUL), without allocating; returns
// its length, 0 when no job is within a term long enough to be shown.
std::size_t board_line(const std::vector<std::string>& names, const std::vector<progress_snapshot>& posts,
                       std::chrono::steady_clock::time_point now, char* line, std::size_t size);

class progress_board {
public:
    // One post for each name; drawn only when `wanted` and standard error is
    // a terminal.
    progress_board(std::vector<std::string> names, bool wanted);
    ~progress_board();
    progress_board(const progress_board&) = delete;
    progress_board& operator=(const progress_board&) = delete;

    // Job i's post; null when nothing is drawn (the job need not post).
    progress_post* post(std::size_t job);
    // Runs `write` (output to the screen) with the line taken off the screen
    // while it lasts; it comes back at the next redraw.
    void around_output(const std::function<void()>& write);

private:
    void keep_drawing(const std::stop_token& stop);
    void erase_locked();

    std::vector<std::string> names_;
    std::unique_ptr<platform::shared_memory> memory_;
    progress_post* posts_ = nullptr;
    // The drawing thread's room, made before it starts.
    std::vector<progress_snapshot> snapshots_;
    bool drawn_ = false;
    std::mutex guard_;
    std::condition_variable_any wake_;
    // Counted down by the drawing thread once it runs its own code: the
    // thread's start-up (the C library's and a sanitizer's) allocates, and
    // no job may be forked while it holds the allocator's lock.
    std::latch drawing_started_{1};
    std::jthread drawing_;
};

}  // namespace seqextend
