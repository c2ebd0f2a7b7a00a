#pragma once
// The lock that keeps two runs off one sequence: "<name>.lock" beside its
// files, held (flock) for the whole run on the sequence, on this machine or
// on any that shares the directory through a file system with flock.
//
// The lock file goes when the run lets go: it is unlinked while still held,
// and a run that has just taken a lock on a file that is no longer under
// that name takes it again on the new one. A run that dies leaves at most
// the file, which holds nothing and is no lock once the run is gone.

#include <optional>
#include <string>

namespace seqextend {

class sequence_lock {
public:
    // Takes the lock of `path`; empty when another run holds it. A file that
    // cannot be created or locked for any other reason ends the program.
    static std::optional<sequence_lock> take(const std::string& path);
    sequence_lock(sequence_lock&& other) noexcept;
    sequence_lock& operator=(sequence_lock&&) = delete;
    ~sequence_lock();

private:
    sequence_lock(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::string path_;
    int fd_ = -1;
};

}  // namespace seqextend
