#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "tests/platform/scratch_directory.h"

using namespace platform;

namespace {

// The first free name of .bak, .bak1, .bak2, ... becomes a second name of
// the file, which stays under its own name; no entry that is there already
// is touched, whatever its kind.
TEST(BackupName, FirstFreeName)
{
    scratch_directory dir;
    const std::string target = dir.path("564.elf");
    dir.write("564.elf", "first");
    EXPECT_EQ(keep_backup_copy(target), target + ".bak");
    EXPECT_EQ(dir.read("564.elf"), "first");
    std::filesystem::remove(target);
    dir.write("564.elf", "second");
    dir.write("564.elf.bak2", "someone else's");
    EXPECT_EQ(keep_backup_copy(target), target + ".bak1");
    std::filesystem::remove(target);
    dir.write("564.elf", "third");
    std::filesystem::create_directory(dir.path("564.elf.bak3"));
    std::filesystem::create_symlink("nowhere", dir.path("564.elf.bak4"));
    EXPECT_EQ(keep_backup_copy(target), target + ".bak5");
    EXPECT_EQ(dir.read("564.elf.bak"), "first");
    EXPECT_EQ(dir.read("564.elf.bak1"), "second");
    EXPECT_EQ(dir.read("564.elf.bak2"), "someone else's");
    EXPECT_EQ(dir.read("564.elf.bak5"), "third");
    EXPECT_EQ(dir.read("564.elf"), "third");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("564.elf.bak3")));
}

TEST(BackupNameDeathTest, AMissingFileEndsTheProgram)
{
    scratch_directory dir;
    const std::string target = dir.path("gone.alq");
    EXPECT_EXIT(keep_backup_copy(target), testing::ExitedWithCode(2), "gone.alq");
}

}  // namespace
