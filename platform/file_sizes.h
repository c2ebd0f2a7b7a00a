#pragma once
// The sizes of many files, as a parallel run plans its jobs by them. A stat
// costs a few microseconds, and a run over thousands of files makes them
// all before its first job can begin: with several workers to feed, the
// looks are shared among a few threads, and those run in a process of their
// own (background_sizes) while the run forks its workers meanwhile: a
// process forks no sooner for threads it has had.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The size of each file, or 0 where there is none or it cannot be looked at
// (size_or_zero, platform/file_system.h), on up to `threads` threads.
std::vector<std::uintmax_t> sizes_or_zero(const std::vector<std::string>& paths, int threads);

// sizes_or_zero in a child process, begun at once; take() waits for the
// sizes. Where the child cannot be had or fails, take() looks at them
// itself: a guess of the work is no reason to fail.
class background_sizes {
public:
    background_sizes(std::vector<std::string> paths, int threads);
    ~background_sizes();
    background_sizes(const background_sizes&) = delete;
    background_sizes& operator=(const background_sizes&) = delete;

    std::vector<std::uintmax_t> take();
    // Whether take() waits no more.
    bool ready() const;

private:
    void reap();
    std::vector<std::string> paths_;
    int threads_;
    int pid_ = -1;
    int sizes_fd_ = -1;  // the end of the pipe on which the child sends them
};

}  // namespace platform
