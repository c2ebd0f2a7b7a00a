// With the write signals ignored, a write to a closed pipe and a write past
// the file size limit fail with an error code instead of killing the
// program.

#include "platform/write_signals.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "tests/platform/scratch_directory.h"

using namespace platform;

namespace {

TEST(WriteSignalsDeathTest, AClosedPipeAndTheFileSizeLimitGiveErrors)
{
    scratch_directory dir;
    const std::string path = dir.path("big");
    EXPECT_EXIT(
        {
            refuse_writes_without_signals();
            int pipe_ends[2];
            if (::pipe(pipe_ends) != 0) ::_exit(10);
            ::close(pipe_ends[0]);
            const bool broken_pipe = ::write(pipe_ends[1], "x", 1) < 0 && errno == EPIPE;
            rlimit limit;
            limit.rlim_cur = limit.rlim_max = 1;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            FILE* f = std::fopen(path.c_str(), "w");
            const int fd = f == nullptr ? -1 : ::fileno(f);
            const bool too_big = fd >= 0 && ::write(fd, "xy", 2) == 1 && ::write(fd, "y", 1) < 0 && errno == EFBIG;
            ::_exit(broken_pipe && too_big ? 0 : 11);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
