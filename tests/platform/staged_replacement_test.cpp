// Staged contents of a replacement file: compared in memory, left unwritten
// when equal, spilled to a temporary beyond the memory limit, created in
// place only where nothing of the name exists.

#include "platform/staged_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/name_gate.h"
#include "platform/run_time_error.h"
#include "tests/platform/job_of_a_run.h"
#include "tests/platform/scratch_directory.h"

using namespace platform;

namespace {

ino_t inode(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

void write_words(staged_replacement& staged, int count)
{
    for (int i = 0; i < count; ++i) staged.write_word(static_cast<std::uint16_t>(0x6100 + i));  // "\0a", "\1a", ...
}

std::string words_text(int count)
{
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += static_cast<char>(i);
        s += 'a';
    }
    return s;
}

constexpr std::size_t small_limit = 8;  // four words

TEST(StagedReplacement, InMemoryComparedThenDiscardedOrPutInPlace)
{
    scratch_directory dir;
    dir.write("t.alq", words_text(3));
    const ino_t before = inode(dir.path("t.alq"));
    {
        staged_replacement staged(dir.path("t.alq"), small_limit);
        write_words(staged, 3);
        EXPECT_TRUE(staged.equals(words_text(3)));
        EXPECT_FALSE(staged.equals(words_text(2)));
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"t.alq"}) << "nothing on disk while in memory";
        staged.discard();
    }
    EXPECT_EQ(inode(dir.path("t.alq")), before);
    EXPECT_EQ(dir.read("t.alq"), words_text(3));

    staged_replacement staged(dir.path("t.alq"), small_limit);
    write_words(staged, 2);
    staged.put_in_place(replacement_contents::regenerable);
    EXPECT_EQ(dir.read("t.alq"), words_text(2));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"t.alq"});
}

TEST(StagedReplacement, BeyondTheLimitGoesToATemporary)
{
    scratch_directory dir;
    dir.write("t.alq", words_text(5));
    {
        staged_replacement staged(dir.path("t.alq"), small_limit);
        write_words(staged, 5);
        EXPECT_FALSE(staged.equals(words_text(5))) << "not all of it is in memory";
        EXPECT_EQ(dir.entries().size(), 2u) << "the temporary beside the old file";
        EXPECT_FALSE(staged.write_if_absent());
        staged.discard();
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"t.alq"});
    }
    staged_replacement staged(dir.path("t.alq"), small_limit);
    write_words(staged, 9);
    staged.put_in_place(replacement_contents::sole_copy);
    EXPECT_EQ(dir.read("t.alq"), words_text(9));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"t.alq"});
}

TEST(StagedReplacement, WrittenInPlaceOnlyWhereNothingIs)
{
    scratch_directory dir;
    {
        staged_replacement staged(dir.path("new.alq"), small_limit);
        write_words(staged, 2);
        EXPECT_TRUE(staged.write_if_absent());
        EXPECT_EQ(dir.read("new.alq"), words_text(2));
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"new.alq"})) << "no temporary left";
    }
    {
        staged_replacement staged(dir.path("new.alq"), small_limit);
        write_words(staged, 1);
        EXPECT_FALSE(staged.write_if_absent()) << "a file is there";
        EXPECT_EQ(dir.read("new.alq"), words_text(2));
        staged.put_in_place(replacement_contents::regenerable);
        EXPECT_EQ(dir.read("new.alq"), words_text(1));
    }
    // A dangling link is something too: it is replaced by the rename, as any
    // other entry, and never written through.
    ASSERT_EQ(::symlink(dir.path("elsewhere").c_str(), dir.path("link.alq").c_str()), 0);
    staged_replacement staged(dir.path("link.alq"), small_limit);
    write_words(staged, 1);
    EXPECT_FALSE(staged.write_if_absent());
    staged.put_in_place(replacement_contents::regenerable);
    EXPECT_FALSE(std::filesystem::exists(dir.path("elsewhere")));
    EXPECT_EQ(dir.read("link.alq"), words_text(1));
}

TEST(StagedReplacementDeathTest, ErrorExitRemovesWhatWasNotPutInPlace)
{
    scratch_directory dir;
    dir.write("old.alq", "old");
    EXPECT_EXIT(
        {
            staged_replacement staged(dir.path("old.alq"), small_limit);
            write_words(staged, 9);
            run_time_error(101, dir.path("old.alq"), "No space left on device");
        },
        ::testing::ExitedWithCode(101), "Run-time error 101");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"old.alq"});
    EXPECT_EQ(dir.read("old.alq"), "old");
}

}  // namespace

namespace {

// A target guessed absent is not looked at before the new file is tried
// under its name; where the guess fails, everything is as for any target:
// an existing file or link is left for the replacement, a FIFO or a
// directory ends the program with error 5 before anything takes its place.
TEST(StagedReplacement, GuessedAbsentTargets)
{
    scratch_directory dir;
    {
        staged_replacement staged(dir.path("new.alq"), small_limit, target_guess::absent);
        write_words(staged, 2);
        EXPECT_TRUE(staged.write_if_absent());
        EXPECT_EQ(dir.read("new.alq"), words_text(2));
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"new.alq"}) << "no temporary left";
    }
    {
        staged_replacement staged(dir.path("new.alq"), small_limit, target_guess::absent);
        write_words(staged, 1);
        EXPECT_FALSE(staged.write_if_absent()) << "the guess failed";
        EXPECT_EQ(dir.read("new.alq"), words_text(2));
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"new.alq"});
        staged.put_in_place(replacement_contents::regenerable);
        EXPECT_EQ(dir.read("new.alq"), words_text(1));
    }
    ASSERT_EQ(::symlink(dir.path("elsewhere").c_str(), dir.path("link.alq").c_str()), 0);
    staged_replacement staged(dir.path("link.alq"), small_limit, target_guess::absent);
    write_words(staged, 1);
    EXPECT_FALSE(staged.write_if_absent());
    staged.put_in_place(replacement_contents::regenerable);
    EXPECT_FALSE(std::filesystem::exists(dir.path("elsewhere")));
    EXPECT_EQ(dir.read("link.alq"), words_text(1));
}

// The job's findings as bits of its exit code.
enum job_finding { new_name_at_once = 1, replacement_kept = 2, gate_still_closed = 4, replaced_in_turn = 8 };

// In a job of a parallel run, before its turn: a target guessed absent is
// given its name at once (it replaces nothing), a replacement waits for the
// turn.
TEST(StagedReplacement, InAJobANewNameNeedsNoTurn)
{
    scratch_directory dir;
    dir.write("old.alq", words_text(3));
    const job_outcome outcome = run_as_job([&] {
        int found = 0;
        staged_replacement fresh(dir.path("new.alq"), small_limit, target_guess::absent);
        write_words(fresh, 2);
        fresh.put_in_place(replacement_contents::regenerable);
        if (dir.read("new.alq") == words_text(2)) found |= new_name_at_once;
        staged_replacement old(dir.path("old.alq"), small_limit);
        write_words(old, 1);
        old.put_in_place(replacement_contents::regenerable);
        if (dir.read("old.alq") == words_text(3)) found |= replacement_kept;
        if (names_wait_their_turn()) found |= gate_still_closed;
        make_deferred_name_changes();
        if (dir.read("old.alq") == words_text(1)) found |= replaced_in_turn;
        return found;
    });
    EXPECT_TRUE(outcome.waited_for_turn) << "the job waits for its turn";
    EXPECT_EQ(outcome.exit_code, new_name_at_once | replacement_kept | gate_still_closed | replaced_in_turn);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"new.alq", "old.alq"})) << "no temporary left";
}

TEST(StagedReplacementDeathTest, GuessedAbsentButNoFileOfOurs)
{
    scratch_directory dir;
    ASSERT_EQ(::mkfifo(dir.path("fifo.alq").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path("dir.alq"));
    EXPECT_EXIT(
        {
            staged_replacement staged(dir.path("fifo.alq"), small_limit, target_guess::absent);
            write_words(staged, 2);
            staged.write_if_absent();
            staged.put_in_place(replacement_contents::regenerable);
        },
        ::testing::ExitedWithCode(5), "Run-time error 5: .*fifo\\.alq: is not a regular file");
    EXPECT_EXIT(
        {
            // Beyond the memory limit: refused before a temporary is made.
            staged_replacement staged(dir.path("dir.alq"), small_limit, target_guess::absent);
            write_words(staged, 9);
        },
        ::testing::ExitedWithCode(5), "Run-time error 5: .*dir\\.alq: ");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"dir.alq", "fifo.alq"}));
    struct stat st {};
    ASSERT_EQ(::lstat(dir.path("fifo.alq").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
