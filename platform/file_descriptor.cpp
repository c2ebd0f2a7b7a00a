#include "platform/file_descriptor.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/name_gate.h"
#include "platform/run_time_error.h"

namespace platform {

namespace {

int open_retrying(const std::string& path, int flags, mode_t mode = 0)
{
    int fd;
    do fd = ::open(path.c_str(), flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool is_symbolic_link(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The null device takes what is written and keeps nothing: the one device
// that may stand for an output (a display that shows nothing).
bool is_null_device(const struct stat& st)
{
    struct stat null_device;
    return S_ISCHR(st.st_mode) && ::stat("/dev/null", &null_device) == 0 && S_ISCHR(null_device.st_mode) &&
           null_device.st_rdev == st.st_rdev;
}

// Ends the program unless fd is a regular file (or, for writing, the null
// device): a directory, a FIFO, a device or a socket is no file of ours.
// Returns the file's size.
std::uintmax_t refuse_unless_regular(int fd, const std::string& path, file_operation operation)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        system_error_exit(operation, path, err);
    }
    if (S_ISREG(st.st_mode) || (operation == file_operation::create && is_null_device(st)))
        return static_cast<std::uintmax_t>(st.st_size);
    ::close(fd);
    run_time_error(dos_error::access_denied, path, S_ISDIR(st.st_mode) ? "is a directory" : "is not a regular file");
}

}  // namespace

int open_for_reading(const std::string& path, std::uintmax_t& size)
{
    // Without blocking: a FIFO in place of a file must not stall the run.
    int fd = open_retrying(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) system_error_exit(file_operation::open, path, errno);
    size = refuse_unless_regular(fd, path, file_operation::open);
    return fd;
}

int open_for_reading(const std::string& path)
{
    std::uintmax_t size;
    return open_for_reading(path, size);
}

int open_if_regular(const std::string& path)
{
    std::uintmax_t size;
    return open_if_regular(path, size);
}

int open_if_regular(const std::string& path, std::uintmax_t& size)
{
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    struct stat st;
    if (fd < 0) {
        // Only a regular file that is there but cannot be opened is a fault.
        int err = errno;
        if (err != ENOENT && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            system_error_exit(file_operation::open, path, err);
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        system_error_exit(file_operation::open, path, err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    size = static_cast<std::uintmax_t>(st.st_size);
    return fd;
}

int create_for_writing(const std::string& path)
{
    // In a job of a parallel run, a file is created under its real name
    // only in the job's turn, after the changes it has kept.
    make_deferred_name_changes();
    // A symbolic link in place of an output is replaced by the new file, not
    // written through: its target may be any file, anywhere.
    constexpr int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = open_retrying(path, flags | O_TRUNC, new_file_mode);
    if (fd < 0 && errno == ELOOP && is_symbolic_link(path)) {
        // A link to a device or a FIFO is refused as the device itself is.
        struct stat target;
        if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !is_null_device(target))
            run_time_error(dos_error::access_denied, path, "is not a regular file");
        if (::unlink(path.c_str()) != 0) system_error_exit(file_operation::create, path, errno);
        fd = open_retrying(path, flags | O_EXCL, new_file_mode);
    }
    if (fd < 0 && errno == ENXIO) run_time_error(dos_error::access_denied, path, "is not a regular file");
    if (fd < 0) system_error_exit(file_operation::create, path, errno);
    refuse_unless_regular(fd, path, file_operation::create);
    return fd;
}

int create_exclusive(const std::string& path, const std::string& reported)
{
    int fd;
    do fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, new_file_mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno != EEXIST) system_error_exit(file_operation::create, reported, errno);
    return fd;
}

int write_fully(int fd, const void* data, std::size_t size)
{
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, next, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        next += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

std::size_t read_some(int fd, void* data, std::size_t size, const std::string& path)
{
    for (;;) {
        ssize_t n = ::read(fd, data, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) system_error_exit(file_operation::read, path, errno);
    }
}

int close_descriptor(int fd) noexcept
{
    // After close() fails with EINTR the descriptor is gone on Linux and the
    // data was handed over already, so only a real error counts.
    return ::close(fd) != 0 && errno != EINTR ? errno : 0;
}

void close_checked(int fd, const std::string& path)
{
    if (const int err = close_descriptor(fd)) system_error_exit(file_operation::close, path, err);
}

void close_quietly(int fd) noexcept { ::close(fd); }

void refuse_unless_replaceable(const std::string& path)
{
    struct stat entry;
    if (::lstat(path.c_str(), &entry) != 0 || S_ISREG(entry.st_mode)) return;
    struct stat target;
    if (S_ISLNK(entry.st_mode) && (::stat(path.c_str(), &target) != 0 || S_ISREG(target.st_mode))) return;
    // The words of a file created in place, which meets the same entry.
    run_time_error(dos_error::access_denied, path,
                   S_ISDIR(entry.st_mode) ? std::strerror(EISDIR) : "is not a regular file");
}

int open_for_appending(const std::string& path)
{
    refuse_unless_replaceable(path);
    const int fd = open_retrying(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, new_file_mode);
    if (fd < 0) system_error_exit(file_operation::create, path, errno);
    refuse_unless_regular(fd, path, file_operation::create);
    return fd;
}

}  // namespace platform
