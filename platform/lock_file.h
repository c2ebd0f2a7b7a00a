#pragma once
// A lock file that keeps two runs off one piece of work (seqextend: a
// sequence, "<name>.lock" beside its files), held (flock) for the whole run
// on it, on this machine or on any that shares the directory through a file
// system with flock.
//
// The lock file goes when the run lets go: it is unlinked while still held,
// and a run that has just taken a lock on a file that is no longer under
// that name takes it again on the new one. A run that dies leaves at most
// the file, which holds nothing and is no lock once the run is gone.

#include <optional>
#include <string>

#include "platform/owned_descriptor.h"

namespace platform {

class lock_file {
public:
    // Takes the lock of `path`; empty when another run holds it. A file that
    // cannot be created or locked for any other reason ends the program.
    static std::optional<lock_file> take(const std::string& path);
    lock_file(lock_file&& other) noexcept = default;
    lock_file& operator=(lock_file&&) = delete;
    ~lock_file();

private:
    lock_file(std::string path, owned_descriptor fd) : path_(std::move(path)), fd_(std::move(fd)) {}
    std::string path_;
    owned_descriptor fd_;
};

}  // namespace platform
