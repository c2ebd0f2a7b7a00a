#include "platform/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_descriptor.h"
#include "platform/run_time_error.h"
#include "platform/temporary_files.h"

namespace platform {

namespace {

// A lock file replaced under us this often in a row is someone else's game:
// give up rather than loop.
constexpr int lock_attempts = 100;

// Whether the descriptor still is the file under that name.
bool still_named(int fd, const std::string& path)
{
    struct stat held, named;
    if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

std::optional<lock_file> lock_file::take(const std::string& path)
{
    for (int attempt = 0; attempt < lock_attempts; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, new_file_mode);
        if (fd < 0) system_error_exit(file_operation::open, path, errno);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            close_quietly(fd);
            if (err == EWOULDBLOCK) return std::nullopt;
            system_error_exit(file_operation::open, path, err);
        }
        if (still_named(fd, path)) {
            // An error exit removes the file too (the lock goes with the
            // process).
            register_temporary_file(path);
            return lock_file(path, owned_descriptor(fd));
        }
        // The run before us let go and unlinked it between our open and
        // our lock: the lock is on a file nobody sees.
        close_quietly(fd);
    }
    return std::nullopt;
}

lock_file::~lock_file()
{
    if (!fd_.is_open()) return;
    // Unlinked while held, so that no run locks a file about to go.
    ::unlink(path_.c_str());
    unregister_temporary_file(path_);
    fd_.close_quietly();
}

}  // namespace platform
