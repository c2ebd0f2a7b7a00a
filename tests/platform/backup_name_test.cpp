#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "tests/platform/scratch_directory.h"

namespace {

// The first free name of .bak, .bak1, .bak2, ... takes the file; no entry
// that is there already is touched, whatever its kind.
TEST(BackupName, FirstFreeName)
{
    scratch_directory dir;
    const std::string target = dir.path("564.elf");
    dir.write("564.elf", "first");
    EXPECT_EQ(move_to_backup_name(target), target + ".bak");
    dir.write("564.elf", "second");
    dir.write("564.elf.bak2", "someone else's");
    EXPECT_EQ(move_to_backup_name(target), target + ".bak1");
    dir.write("564.elf", "third");
    std::filesystem::create_directory(dir.path("564.elf.bak3"));
    std::filesystem::create_symlink("nowhere", dir.path("564.elf.bak4"));
    EXPECT_EQ(move_to_backup_name(target), target + ".bak5");
    EXPECT_EQ(dir.read("564.elf.bak"), "first");
    EXPECT_EQ(dir.read("564.elf.bak1"), "second");
    EXPECT_EQ(dir.read("564.elf.bak2"), "someone else's");
    EXPECT_EQ(dir.read("564.elf.bak5"), "third");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("564.elf.bak3")));
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(BackupNameDeathTest, AMissingFileEndsTheProgram)
{
    scratch_directory dir;
    const std::string target = dir.path("gone.alq");
    EXPECT_EXIT(move_to_backup_name(target), testing::ExitedWithCode(2), "gone.alq");
}

}  // namespace
