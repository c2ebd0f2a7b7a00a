#pragma once
// The sizes of many files, as a parallel run plans its jobs by them. A stat
// costs a few microseconds, and a run over thousands of files makes them
// all before its first job can begin: with several workers to feed, the
// looks are shared among a few threads, which are over before anything is
// forked.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The size of each file, or 0 where there is none or it cannot be looked at
// (size_or_zero, platform/file_system.h), on up to `threads` threads.
std::vector<std::uintmax_t> sizes_or_zero(const std::vector<std::string>& paths, int threads);

}  // namespace platform
