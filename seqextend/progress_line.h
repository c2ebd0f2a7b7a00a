#pragma once
// The progress line on standard error while a term is worked on, when that
// is a terminal: sequence, index, the term's size, the engine at work and
// the time spent on the term. Redrawn at most ten times a second, and
// erased before any other line is written.

#include <chrono>
#include <cstdint>
#include <string>

namespace seqextend {

class progress_line {
public:
    explicit progress_line(bool wanted);
    ~progress_line();
    void term_begun(const std::string& start, std::uint32_t index, int digits);
    void engine(const std::string& what);
    // Erases the line (before a note, a summary or the end).
    void clear();

private:
    void draw(bool now);
    bool shown_enabled_ = false;
    bool drawn_ = false;
    std::string start_;
    std::uint32_t index_ = 0;
    int digits_ = 0;
    std::string engine_;
    std::chrono::steady_clock::time_point term_begun_, last_draw_;
};

}  // namespace seqextend
