#include "platform/file_descriptor.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/run_time_error.h"

namespace {

constexpr mode_t new_file_mode = 0666;

}  // namespace

int open_for_reading(const std::string& path)
{
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        system_error_exit(file_operation::open, path, errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        system_error_exit(file_operation::open, path, err);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        run_time_error(dos_error::access_denied, path, "is a directory");
    }
    return fd;
}

int open_if_regular(const std::string& path)
{
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
    return fd;
}

int create_for_writing(const std::string& path)
{
    int fd;
    do
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, new_file_mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        system_error_exit(file_operation::create, path, errno);
    return fd;
}

int create_exclusive(const std::string& path, const std::string& reported)
{
    int fd;
    do
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, new_file_mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno != EEXIST)
        system_error_exit(file_operation::create, reported, errno);
    return fd;
}

int write_fully(int fd, const void* data, std::size_t size)
{
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, next, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        next += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

std::size_t read_some(int fd, void* data, std::size_t size, const std::string& path)
{
    for (;;) {
        ssize_t n = ::read(fd, data, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            system_error_exit(file_operation::read, path, errno);
    }
}

void close_checked(int fd, const std::string& path)
{
    // After close() fails with EINTR the descriptor is gone on Linux and the
    // data was handed over already, so only a real error counts.
    if (::close(fd) != 0 && errno != EINTR)
        system_error_exit(file_operation::close, path, errno);
}

void close_quietly(int fd) noexcept
{
    ::close(fd);
}
