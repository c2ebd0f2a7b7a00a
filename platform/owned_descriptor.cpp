#include "platform/owned_descriptor.h"

#include <cerrno>

#include <unistd.h>

#include "platform/file_descriptor.h"

namespace {

// The descriptor steps under the members of the same names.
void close_descriptor(int fd, const std::string& path) { close_checked(fd, path); }
void close_descriptor_quietly(int fd) noexcept { close_quietly(fd); }

}  // namespace

owned_descriptor& owned_descriptor::operator=(owned_descriptor&& other) noexcept
{
    if (this != &other) {
        close_quietly();
        fd_ = other.release();
    }
    return *this;
}

void owned_descriptor::close(const std::string& path)
{
    if (fd_ >= 0) close_descriptor(release(), path);
}

int owned_descriptor::close_for_error() noexcept
{
    if (fd_ < 0) return 0;
    // After close() fails with EINTR the descriptor is gone on Linux and the
    // data was handed over already, so only a real error counts.
    return ::close(release()) != 0 && errno != EINTR ? errno : 0;
}

void owned_descriptor::close_quietly() noexcept
{
    if (fd_ >= 0) close_descriptor_quietly(release());
}
