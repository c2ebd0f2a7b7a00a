/*
 * Exercises the file operations behind replacing an output: a temporary is created beside the
 * target, filled, closed, then renamed over it or removed. The tests work in scratch directories
 * and judge the outcome by the names, contents and locks found there. The death tests run a
 * failing call in a child process, so that its exit code and message can be matched. What the
 * child did to the files stays visible to the parent, which looks at the same directory
 * afterwards.
 */
#include "platform/file_system.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/directory_search.h"
#include "platform/run_time_error.h"
#include "platform/word_file.h"
#include "tests/platform/scratch_directory.h"

using namespace platform;

namespace {

TEST(FileSystem, TemporaryBesideThenReplace)
{
    scratch_directory dir;
    dir.write("564.alq", "old");
    std::string target = dir.path("564.alq");
    created_file first_file = create_temporary_beside(target);
    created_file second_file = create_temporary_beside(target);
    EXPECT_TRUE(first_file.fd.is_open());
    EXPECT_TRUE(second_file.fd.is_open());
    // Only the descriptors are closed here; the empty files keep their names, and the writer below
    // opens the first one again by its path.
    first_file.fd.close_quietly();
    second_file.fd.close_quietly();
    const std::string& first = first_file.path;
    const std::string& second = second_file.path;
    EXPECT_NE(first, second);
    for (const auto& name : {first, second}) {
        // rfind from position 0 can match only at the start, so 0 means that the name begins with
        // the target's full path and ".tmp".
        EXPECT_EQ(name.rfind(target + ".tmp", 0), 0u) << name;
        EXPECT_TRUE(is_regular_file(name)) << name;
        EXPECT_EQ(std::filesystem::file_size(name), 0u) << name;
    }

    word_writer out(first);
    // Both bytes of the word are 0x6E, the letter n, so the file reads "nn" in either byte order.
    out.write_word(0x6E6E);
    out.close();
    EXPECT_EQ(dir.read("564.alq"), "old") << "the old file stays until the replacement";
    replace_file(first, target, replacement_contents::sole_copy);
    EXPECT_EQ(dir.read("564.alq"), "nn");
    EXPECT_FALSE(entry_exists(first));

    remove_file(second);
    remove_file(second);  // already gone: not an error
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"564.alq"}));
}

// A name that fills a directory entry: the temporary's name is cut so that
// it still fits, and stays in the same directory.
TEST(FileSystem, TemporaryBesideALongName)
{
    scratch_directory dir;
    // 250 + 4 = 254 characters, one below the usual limit of 255 for an entry. Adding ".tmp" and
    // six letters uncut would make 264.
    const std::string name = std::string(250, '7') + ".alq";
    created_file temporary = create_temporary_beside(dir.path(name));
    ASSERT_TRUE(temporary.fd.is_open());
    temporary.fd.close_quietly();
    const std::string entry = std::filesystem::path(temporary.path).filename().string();
    EXPECT_LE(entry.size(), 255u);
    // Where exactly the name is cut is left open: the first 200 characters must survive.
    EXPECT_EQ(entry.rfind(std::string(200, '7'), 0), 0u) << entry;
    // The target was never created, so the temporary is the sole entry, and finding it here shows
    // that it was not put in another directory.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{entry}));
    remove_file(temporary.path);
}

// Temporaries of killed runs do not pile up: a new temporary for 564.alq
// takes the first of its numbered names that is free or whose run is gone
// (nobody holds it and nobody has written it for a minute), and removes the
// left-behind ones in the names after it; a live run's temporary (locked or
// fresh) and every other name stay.
TEST(FileSystem, StaleTemporariesOfTheTargetAreRemoved)
{
    scratch_directory dir;
    const std::filesystem::file_time_type an_hour_ago =
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    const char* const stale[] = {"564.alq.tmpAAAAAA", "564.alq.tmpAAAAAD", "564.alq.tmpAAAAAE"};
    // The last three differ by name: DDDDD has five letters where a temporary has six, 565.alq is
    // another target, and 564.alq is the target itself.
    const char* const kept[] = {"564.alq.tmpAAAAAB", "564.alq.tmpAAAAAC", "564.alq.tmpAAAAAG",
                                "564.alq.tmpDDDDD",  "565.alq.tmpAAAAAF", "564.alq"};
    for (const char* name : stale) dir.write(name, "x");
    for (const char* name : kept) dir.write(name, "x");
    // AAAAAC is left out on purpose and keeps its fresh time. The others are made old, so that age
    // alone cannot be what saves AAAAAB, AAAAAG, DDDDD or the one of 565.alq.
    for (const char* name : {"564.alq.tmpAAAAAA", "564.alq.tmpAAAAAB", "564.alq.tmpAAAAAD", "564.alq.tmpAAAAAE",
                             "564.alq.tmpAAAAAG", "564.alq.tmpDDDDD", "565.alq.tmpAAAAAF"})
        std::filesystem::last_write_time(dir.path(name), an_hour_ago);
    // AAAAAB is held by a live run, AAAAAC is fresh; AAAAAG lies behind the
    // free slot AAAAAF and is left for a later run.
    const int held = ::open(dir.path("564.alq.tmpAAAAAB").c_str(), O_RDONLY);
    // A flock lock belongs to this one open of the file, so it also stands against another open in
    // the same process. It must last until the temporary has been created.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // AAAAAA is stale and is taken; AAAAAB and AAAAAC are passed over, AAAAAD and AAAAAE removed,
    // and the free AAAAAF ends the search.
    created_file temporary = create_temporary_beside(dir.path("564.alq"));
    temporary.fd.close_quietly();
    ::close(held);
    EXPECT_EQ(std::filesystem::path(temporary.path).filename(), "564.alq.tmpAAAAAA");
    std::vector<std::string> expected(std::begin(kept), std::end(kept));
    // AAAAAA is there again as the new temporary, which makes seven names with the six kept ones.
    expected.emplace_back("564.alq.tmpAAAAAA");
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> entries = dir.entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, expected);
    remove_file(temporary.path);
}

// Whether another open of the file can take its lock now.
bool lockable(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    // LOCK_NB makes a held lock fail at once instead of blocking the test. A lock won here is
    // given up again by the close.
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// A temporary filled over a while carries the lock of a live run; one
// written whole at once goes without, and its fresh time keeps the
// clean-up away as well.
TEST(FileSystem, OnlyTemporariesFilledOverAWhileAreLocked)
{
    scratch_directory dir;
    created_file at_once = create_temporary_beside(dir.path("564.alq"), temporary_use::written_at_once);
    EXPECT_TRUE(lockable(at_once.path));
    created_file over_time = create_temporary_beside(dir.path("564.alq"));
    EXPECT_FALSE(lockable(over_time.path));
    EXPECT_NE(at_once.path, over_time.path);
    EXPECT_TRUE(entry_exists(at_once.path)) << "fresh: not taken for a killed run's";
    // Closed only after the checks, since a flock lock ends when its open file is closed.
    at_once.fd.close_quietly();
    over_time.fd.close_quietly();
    remove_file(at_once.path);
    remove_file(over_time.path);
}

TEST(FileSystem, IsRegularFile)
{
    scratch_directory dir;
    dir.write("f", "x");
    std::filesystem::create_directory(dir.path("d"));
    std::filesystem::create_symlink(dir.path("f"), dir.path("link"));
    // A link may be made to a name that does not exist; the question follows links, so this one
    // has nothing regular behind it.
    std::filesystem::create_symlink("nowhere", dir.path("broken"));
    EXPECT_TRUE(is_regular_file(dir.path("f")));
    EXPECT_TRUE(is_regular_file(dir.path("link")));
    EXPECT_FALSE(is_regular_file(dir.path("d")));
    EXPECT_FALSE(is_regular_file(dir.path("broken")));
    EXPECT_FALSE(is_regular_file(dir.path("missing")));
}

TEST(FileSystemDeathTest, FailuresNameTheFiles)
{
    scratch_directory dir;
    dir.write("a.alq", "keep");
    std::filesystem::create_directory(dir.path("d.alq"));
    // With an entry inside, the directory cannot be removed even by a call that removes empty
    // ones.
    dir.write("d.alq/inside", "");
    std::string a = dir.path("a.alq");
    EXPECT_EXIT(create_temporary_beside(dir.path("none/x.alq")), ::testing::ExitedWithCode(3),
                "Run-time error 3: .*none/x\\.alq: No such file or directory");
    // The missing source gives code 2, while the missing target directory below gives 3, although
    // the system reports both as "No such file or directory".
    EXPECT_EXIT(replace_file(dir.path("gone.tmp"), a, replacement_contents::regenerable), ::testing::ExitedWithCode(2),
                "Run-time error 2: .*gone\\.tmp");
    EXPECT_EXIT(replace_file(a, dir.path("none/a.alq"), replacement_contents::regenerable),
                ::testing::ExitedWithCode(3),
                "Run-time error 3: .*a\\.alq -> .*none/a\\.alq: No such file or directory");
    EXPECT_EXIT(replace_file(a, dir.path("d.alq"), replacement_contents::sole_copy), ::testing::ExitedWithCode(5),
                "Run-time error 5: .*a\\.alq -> .*d\\.alq: ");
    EXPECT_EXIT(remove_file(dir.path("d.alq")), ::testing::ExitedWithCode(5), "Run-time error 5: .*d\\.alq: ");
    EXPECT_EQ(dir.read("a.alq"), "keep");
}

TEST(FileSystemDeathTest, UnwritableDirectoryIsError5)
{
    if (running_as_root()) GTEST_SKIP() << "permission bits do not stop the superuser";
    scratch_directory dir;
    std::filesystem::create_directory(dir.path("ro"));
    // Without the write bit the directory can be listed and entered, but no entry can be created
    // in it.
    std::filesystem::permissions(dir.path("ro"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EXIT(create_temporary_beside(dir.path("ro/x.alq")), ::testing::ExitedWithCode(5),
                "Run-time error 5: .*ro/x\\.alq: Permission denied");
}

// A temporary that has already replaced its target must no longer be cleaned up, while one still
// being filled must go. The child does one of each and then ends through the error exit.
TEST(FileSystemDeathTest, ErrorExitRemovesOnlyTheTemporaries)
{
    scratch_directory dir;
    dir.write("564.alq", "old factors");
    dir.write("276.alq", "old");
    EXPECT_EXIT(
        {
            created_file replaced = create_temporary_beside(dir.path("276.alq"));
            replaced.fd.close_quietly();
            {
                word_writer out(replaced.path);
                out.write_word(0x7777);
                out.close();
            }
            replace_file(replaced.path, dir.path("276.alq"), replacement_contents::regenerable);
            created_file temporary = create_temporary_beside(dir.path("564.alq"));
            temporary.fd.close_quietly();
            word_writer out(temporary.path);
            for (int i = 0; i < 10000; ++i) out.write_word(1);
            run_time_error(101, temporary.path, "No space left on device");
        },
        ::testing::ExitedWithCode(101), "Run-time error 101: .*564\\.alq\\.tmp");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"276.alq", "564.alq"}));
    EXPECT_EQ(dir.read("564.alq"), "old factors");
    // The replacement finished before the error stands: 0x7777 is "ww".
    EXPECT_EQ(dir.read("276.alq"), "ww");
}

}  // namespace
