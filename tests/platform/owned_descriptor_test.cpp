/*
 * Checks that exactly one owned_descriptor closes a descriptor, following it through move,
 * assignment, release and a failing close. Each test keeps the raw number beside the owner and
 * asks the kernel about it once ownership has changed.
 */
#include "platform/owned_descriptor.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace platform;

namespace {

int open_null() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

// F_GETFD only reads the descriptor's flags, so the probe changes nothing; it fails when the
// number is not open.
bool is_open_descriptor(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(OwnedDescriptor, ClosedOnceByItsLastOwner)
{
    const int fd = open_null();
    ASSERT_GE(fd, 0);
    {
        owned_descriptor first(fd);
        owned_descriptor second(std::move(first));
        EXPECT_FALSE(first.is_open());
        EXPECT_EQ(second.get(), fd);
        first.close_quietly();  // holds nothing: closes nothing
        EXPECT_TRUE(is_open_descriptor(fd));
    }
    EXPECT_FALSE(is_open_descriptor(fd));
}

TEST(OwnedDescriptor, AssignmentClosesWhatWasHeld)
{
    const int old_fd = open_null();
    // Opened while old_fd is still open, so the two numbers differ; after a close, the kernel
    // could hand out the same number again.
    const int new_fd = open_null();
    owned_descriptor held(old_fd);
    held = owned_descriptor(new_fd);
    EXPECT_FALSE(is_open_descriptor(old_fd));
    EXPECT_TRUE(is_open_descriptor(new_fd));
}

TEST(OwnedDescriptor, ReleaseKeepsTheDescriptorOpen)
{
    const int fd = open_null();
    {
        owned_descriptor borrowed(fd);
        EXPECT_EQ(borrowed.release(), fd);
        EXPECT_FALSE(borrowed.is_open());
    }
    // Leaving the block destroyed the owner, which had given the number up, so the test must close
    // it itself.
    EXPECT_TRUE(is_open_descriptor(fd));
    ::close(fd);
}

TEST(OwnedDescriptorDeathTest, AFailedCloseIsReported)
{
    const int fd = open_null();
    ::close(fd);
    owned_descriptor stale(fd);
    EXPECT_EQ(stale.close_for_error(), EBADF);
    EXPECT_FALSE(stale.is_open());
    EXPECT_EXIT(owned_descriptor(fd).close("564.elf"), ::testing::ExitedWithCode(103),
                "^Run-time error 103: 564\\.elf: Bad file descriptor\n$");
}

}  // namespace
