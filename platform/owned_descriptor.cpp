/*
 * Moves and closes a held descriptor. The closing members take it through release(), which leaves
 * -1 behind, so a repeated close or the later destructor finds nothing to close.
 */
#include "platform/owned_descriptor.h"

#include "platform/file_descriptor.h"

namespace platform {

namespace {

// The descriptor step under the member of the same name.
void close_descriptor_quietly(int fd) noexcept { close_quietly(fd); }

}  // namespace

owned_descriptor& owned_descriptor::operator=(owned_descriptor&& other) noexcept
{
    // Without this test a self-move would close the descriptor it should keep.
    if (this != &other) {
        close_quietly();
        fd_ = other.release();
    }
    return *this;
}

void owned_descriptor::close(const std::string& path)
{
    if (fd_ >= 0) close_checked(release(), path);
}

int owned_descriptor::close_for_error() noexcept { return fd_ < 0 ? 0 : close_descriptor(release()); }

void owned_descriptor::close_quietly() noexcept
{
    if (fd_ >= 0) close_descriptor_quietly(release());
}

}  // namespace platform
