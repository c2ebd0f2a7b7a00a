#pragma once
// The progress line on standard error while a term is worked on, when that
// is a terminal: sequence, index, the term's size, the engine at work and
// the time spent on the term. A thread of its own redraws it a few times a
// second (an engine may work for minutes without a word), and it is erased
// before any other line is written. In a job of a parallel run it posts
// what it would draw (seqextend/progress_board.h).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace seqextend {

struct progress_post;

class progress_line {
public:
    // With a post (a job of a parallel run), the line is not drawn here: the
    // term and the engine go to the post, and the run draws them.
    explicit progress_line(bool wanted, progress_post* post = nullptr);
    ~progress_line();
    progress_line(const progress_line&) = delete;
    progress_line& operator=(const progress_line&) = delete;
    void term_begun(const std::string& start, std::uint32_t index, int digits);
    void engine(const std::string& what);
    // Erases the line (before a summary or the end).
    void clear();
    // Writes "seqextend: <line>" on a line of its own, the progress line
    // erased first (it comes back at the next redraw).
    void note(const std::string& line);

private:
    void draw_locked(std::chrono::steady_clock::time_point now);
    void clear_locked();
    void keep_redrawing(const std::stop_token& stop);

    bool shown_enabled_ = false;
    progress_post* post_ = nullptr;
    bool drawn_ = false;
    bool in_term_ = false;
    std::string start_;
    std::uint32_t index_ = 0;
    int digits_ = 0;
    std::string engine_;
    std::chrono::steady_clock::time_point term_begun_, last_draw_;
    std::mutex guard_;
    std::condition_variable_any wake_;
    std::jthread redrawing_;
};

}  // namespace seqextend
