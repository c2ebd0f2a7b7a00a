// New files written without a name and linked under a free one: complete
// under the name or not there at all, never over an existing entry, and no
// trace left where the way is closed.

#include "platform/unnamed_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/scratch_directory.h"

using namespace platform;

namespace {

// Whether files without names can be made in the directory at all (some
// file systems cannot); where not, the way must stay closed cleanly.
bool makes_unnamed_files(const scratch_directory& dir)
{
    return link_new_file(dir.path("probe"), "") == unnamed_file_outcome::linked &&
           ::unlink(dir.path("probe").c_str()) == 0;
}

TEST(UnnamedFile, LinkedWholeUnderAFreeName)
{
    scratch_directory dir;
    if (!makes_unnamed_files(dir)) GTEST_SKIP() << "no files without names here";
    const std::string bytes("\x01\x00\xf1\x03", 4);
    EXPECT_EQ(link_new_file(dir.path("1009.alq"), bytes), unnamed_file_outcome::linked);
    EXPECT_EQ(dir.read("1009.alq"), bytes);
    EXPECT_EQ(link_new_file(dir.path("empty.alq"), ""), unnamed_file_outcome::linked);
    EXPECT_EQ(dir.read("empty.alq"), "");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"1009.alq", "empty.alq"})) << "nothing else made";
    struct stat st {};
    ASSERT_EQ(::stat(dir.path("1009.alq").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

// Whatever stands under the name stays as it is: a file, a dangling link, a
// directory, a FIFO.
TEST(UnnamedFile, NeverOverAnExistingEntry)
{
    scratch_directory dir;
    if (!makes_unnamed_files(dir)) GTEST_SKIP() << "no files without names here";
    dir.write("old.alq", "old records");
    std::filesystem::create_symlink(dir.path("elsewhere"), dir.path("link.alq"));
    std::filesystem::create_directory(dir.path("dir.alq"));
    ASSERT_EQ(::mkfifo(dir.path("fifo.alq").c_str(), 0600), 0);
    for (const char* name : {"old.alq", "link.alq", "dir.alq", "fifo.alq"})
        EXPECT_EQ(link_new_file(dir.path(name), "new"), unnamed_file_outcome::name_taken) << name;
    EXPECT_EQ(dir.read("old.alq"), "old records");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path("link.alq")));
    EXPECT_FALSE(std::filesystem::exists(dir.path("elsewhere"))) << "not written through the link";
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("dir.alq")));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"dir.alq", "fifo.alq", "link.alq", "old.alq"}));
}

// A directory that is missing or closed: nothing is made and nothing
// reported, the usual way reports it.
TEST(UnnamedFile, NotMadeWhereTheDirectoryFails)
{
    scratch_directory dir;
    EXPECT_EQ(link_new_file(dir.path("none/x.alq"), "x"), unnamed_file_outcome::not_made);
    dir.write("file", "x");
    EXPECT_EQ(link_new_file(dir.path("file/x.alq"), "x"), unnamed_file_outcome::not_made);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"file"});
}

}  // namespace
