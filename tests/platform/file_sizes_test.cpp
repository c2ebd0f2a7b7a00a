#include "platform/file_sizes.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/scratch_directory.h"

using namespace platform;

namespace {

// Enough files for several threads, each file's size telling its place, and
// every seventh one missing: each size lands in its own slot, whichever
// thread looked at it.
TEST(FileSizes, EachSizeInItsPlaceOnAnyNumberOfThreads)
{
    scratch_directory dir;
    constexpr std::size_t files = 1500;
    constexpr std::size_t missing_every = 7;
    std::vector<std::string> paths;
    std::vector<std::uintmax_t> expected;
    for (std::size_t i = 0; i < files; ++i) {
        paths.push_back(dir.path(std::to_string(i) + ".elf"));
        const bool missing = i % missing_every == 0;
        if (!missing) dir.write(std::to_string(i) + ".elf", std::string(i % 97 + 1, 'x'));
        expected.push_back(missing ? 0 : i % 97 + 1);
    }
    for (const int threads : {1, 2, 3, 8, 15, 1024}) EXPECT_EQ(sizes_or_zero(paths, threads), expected) << threads;
    EXPECT_TRUE(sizes_or_zero({}, 8).empty());
    // The same looked at by a process of its own, ready once it is done.
    background_sizes looked(paths, 8);
    EXPECT_EQ(looked.take(), expected);
    EXPECT_TRUE(looked.ready());
    EXPECT_TRUE(background_sizes({}, 8).take().empty());
}

}  // namespace
