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
    EXPECT_TRUE(background_sizes(std::vector<std::string>{}, 8).take().empty());
}

// Sizes looked at while the child lists the directory: every wanted path
// gets its own size, in the order wanted, whether the child listed it (the
// .elf files, shared among threads as they are read) or not (a .log, which
// the patterns leave out, a file of another directory, a missing one).
TEST(FileSizes, ListedSizesComeInTheOrderWanted)
{
    scratch_directory dir, other;
    constexpr std::size_t files = 1500;
    std::vector<std::string> wanted;
    std::vector<std::uintmax_t> expected;
    for (std::size_t i = files; i-- > 0;) {
        dir.write(std::to_string(i) + ".elf", std::string(i % 89 + 1, 'x'));
        wanted.push_back(dir.path(std::to_string(i) + ".ELF"));
        expected.push_back(0);
        wanted.push_back(dir.path(std::to_string(i) + ".elf"));
        expected.push_back(i % 89 + 1);
    }
    dir.write("7.log", "seven");
    other.write("8.elf", "eight!");
    const std::vector<std::string> unlisted = {dir.path("7.log"), other.path("8.elf"), dir.path("9.alq")};
    wanted.insert(wanted.begin() + 3, unlisted.begin(), unlisted.end());
    expected.insert(expected.begin() + 3, {5, 6, 0});
    for (const int threads : {1, 2, 8}) {
        background_sizes looked(std::vector<listed_files>{{dir.path(""), {"*.elf"}}}, threads);
        looked.want(wanted);
        EXPECT_EQ(looked.take(), expected) << threads;
        EXPECT_TRUE(looked.ready());
    }
    // A directory that is not there lists nothing; its files are looked at
    // one by one.
    background_sizes missing(std::vector<listed_files>{{dir.path("none/"), {"*.elf"}}}, 8);
    missing.want({dir.path("1.elf"), dir.path("none/1.elf")});
    EXPECT_EQ(missing.take(), (std::vector<std::uintmax_t>{2, 0}));
}

}  // namespace
