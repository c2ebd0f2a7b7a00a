/*
 * Checks appending to a file that exists or is new, cutting a file to a length, and the exit codes
 * when a file cannot be used.
 */
#include "platform/append_file.h"

#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/platform/scratch_directory.h"

using namespace platform;

namespace {

TEST(AppendFile, AppendsBehindWhatIsThereAndCreatesWhatIsMissing)
{
    scratch_directory dir;
    dir.write("564.alq", "old");
    for (const std::string name : {"564.alq", "new.alq"}) {
        append_file out = append_file::append_to(dir.path(name));
        out.append("ab");
        out.sync();
        // The open file passes to the new object in the middle of writing; the text added through
        // it must follow "ab", and the emptied object's end must not disturb it.
        append_file moved(std::move(out));
        moved.append(std::string(100000, 'c'));
        moved.close();
        moved.close();  // once closed, nothing more to do
    }
    EXPECT_EQ(dir.read("564.alq"), "oldab" + std::string(100000, 'c'));
    EXPECT_EQ(dir.read("new.alq"), "ab" + std::string(100000, 'c'));
}

TEST(AppendFile, CutKeepsTheStart)
{
    scratch_directory dir;
    dir.write("564.elf", "whole line\r\nhalf a li");
    // "whole line" is 10 bytes and the line end "\r\n" 2, so 12 keeps exactly the first line.
    cut_file(dir.path("564.elf"), 12);
    EXPECT_EQ(dir.read("564.elf"), "whole line\r\n");
}

TEST(AppendFileDeathTest, NoFileOfOursEndsTheProgram)
{
    scratch_directory dir;
    ASSERT_EQ(::mkdir(dir.path("sub").c_str(), 0777), 0);
    ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0666), 0);
    struct case_t {
        std::string name;
        int code;
        const char* message;
    };
    // Each row gives the exit code and a pattern for the message. A missing directory is not
    // created, and a fifo has to be refused without waiting: a plain open for writing blocks until
    // someone reads.
    const case_t cases[] = {
        {"sub", 5, "Run-time error 5: .*sub: "},
        {"fifo", 5, "Run-time error 5: .*fifo: is not a regular file"},
        {"none/x.alq", 3, "Run-time error 3: .*none/x\\.alq: "},
    };
    // EXPECT_EXIT runs the call in a child process, so the exit ends that child and the loop goes
    // on.
    for (const case_t& c : cases)
        EXPECT_EXIT(append_file::append_to(dir.path(c.name)), ::testing::ExitedWithCode(c.code), c.message) << c.name;
    EXPECT_EXIT(cut_file(dir.path("none.alq"), 0), ::testing::ExitedWithCode(2), "Run-time error 2: .*none\\.alq: ");
}

}  // namespace
