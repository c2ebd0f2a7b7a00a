/*
 * Checks the reader and writer of 16-bit words on real files in a scratch directory: byte order,
 * emptying on create, and the run-time error each failure ends in. Written files are also compared
 * as raw bytes, so a mistake shared by writer and reader cannot cancel itself out. Failures end
 * the process instead of returning, so each one runs in a child process whose exit code and
 * message are matched. Each test has its own directory and shares no state with the others.
 */
#include "platform/word_file.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/no_room_to_write.h"
#include "tests/platform/scratch_directory.h"

using namespace platform;

namespace {

// More words than one buffer holds, so refills and flushes are crossed.
std::vector<std::uint16_t> sample_words()
{
    std::vector<std::uint16_t> words = {0x0000, 0x0001, 0x1234, 0xFFFF, 0x8000, 0x00FF, 0xFF00};
    // The factor is odd, so its products modulo 65536 differ for all these i: 0, 40503, 15470 and
    // so on. A word lost or repeated at a buffer's edge therefore shows as a mismatch.
    for (unsigned i = 0; i < 10000; ++i) words.push_back(static_cast<std::uint16_t>(i * 40503u));
    return words;
}

TEST(WordFile, RoundTripIsLittleEndianWhateverTheHost)
{
    scratch_directory dir;
    auto words = sample_words();
    word_writer out(dir.path("x.alq"));
    for (auto w : words) out.write_word(w);
    out.close();

    std::string bytes = dir.read("x.alq");
    ASSERT_EQ(bytes.size(), 2 * words.size());
    // The seven fixed words fill 14 bytes, low byte first: 0x1234 becomes 34 12. The length is
    // given because the literal contains zero bytes, and without it the string would end at the
    // first.
    EXPECT_EQ(bytes.substr(0, 14), std::string("\x00\x00\x01\x00\x34\x12\xFF\xFF\x00\x80\xFF\x00\x00\xFF", 14));

    word_reader in(dir.path("x.alq"));
    for (std::size_t i = 0; i < words.size(); ++i) {
        ASSERT_FALSE(in.at_end()) << "word " << i;
        ASSERT_EQ(in.read_word(), words[i]) << "word " << i;
    }
    EXPECT_TRUE(in.at_end());
    // Asked again because the question itself must not change the answer.
    EXPECT_TRUE(in.at_end());
    in.close();
}

TEST(WordFile, CreateEmptiesAnExistingFile)
{
    scratch_directory dir;
    dir.write("x.alq", "old contents");
    word_writer out(dir.path("x.alq"));
    // The low byte 0x41, 'A', goes out first. Reading back just "AB" shows that the twelve old
    // bytes are gone, not merely overwritten at the front.
    out.write_word(0x4241);
    out.close();
    EXPECT_EQ(dir.read("x.alq"), "AB");
}

TEST(WordFileDeathTest, ReadPastTheEndIsError100)
{
    scratch_directory dir;
    dir.write("empty.alq", "");
    dir.write("odd.alq", std::string("\x01\x02\x03", 3));
    dir.write("cut.bin", std::string(13083, '\x07'));

    {
        word_reader in(dir.path("empty.alq"));
        EXPECT_TRUE(in.at_end());
        EXPECT_EXIT(in.read_word(), ::testing::ExitedWithCode(100),
                    "Run-time error 100: .*empty\\.alq: read past end of file");
    }
    {
        // A trailing odd byte is no whole word, and not the end either.
        word_reader in(dir.path("odd.alq"));
        EXPECT_EQ(in.read_word(), 0x0201);
        EXPECT_FALSE(in.at_end());
        EXPECT_EXIT(in.read_word(), ::testing::ExitedWithCode(100),
                    "Run-time error 100: .*odd\\.alq: read past end of file");
    }
    {
        // A prime table one byte short.
        word_reader in(dir.path("cut.bin"));
        // 13083 bytes are 6541 whole words and one byte over, so it is the 6542nd read that fails.
        EXPECT_EXIT(
            {
                for (int i = 0; i < 6542; ++i) in.read_word();
            },
            ::testing::ExitedWithCode(100), "Run-time error 100: .*cut\\.bin: read past end of file");
    }
}

TEST(WordFileDeathTest, OpenFailuresGiveTheDosNumbers)
{
    scratch_directory dir;
    dir.write("plain", "x");
    std::filesystem::create_directory(dir.path("dir.alq"));
    struct case_t {
        std::string name;
        int code;
        std::string reason;
    };
    // The first two rows share a reason but not a number: 2 when only the file is missing, 3 when
    // a directory on the way to it is. A plain file used as a directory counts as 3 too.
    const case_t cases[] = {
        {"missing.alq", 2, "No such file or directory"},
        {"nodir/x.alq", 3, "No such file or directory"},
        {"plain/x.alq", 3, "Not a directory"},
        {"dir.alq", 5, "is a directory"},
    };
    for (const auto& c : cases) {
        std::string path = dir.path(c.name);
        EXPECT_EXIT(word_reader{path}, ::testing::ExitedWithCode(c.code),
                    "Run-time error " + std::to_string(c.code) + ": " + path + ": " + c.reason)
            << c.name;
    }
    // The match is case-sensitive: the writer's reason has a capital I, the reader's in the table
    // above a small one.
    EXPECT_EXIT(word_writer{dir.path("dir.alq")}, ::testing::ExitedWithCode(5),
                "Run-time error 5: .*dir\\.alq: Is a directory");
    EXPECT_EXIT(word_writer{dir.path("nodir/x.alq")}, ::testing::ExitedWithCode(3),
                "Run-time error 3: .*nodir/x\\.alq: ");
}

// The loop writes room_to_write / 2 + 1 words of two bytes, just over the limit. The error may
// come from a write or from the close, as both run in the child.
TEST(WordFileDeathTest, FullDiskIsError101)
{
    scratch_directory dir;
    // A write beyond the file size limit fails like one on a full disk.
    EXPECT_EXIT(
        {
            leave_no_room_to_write();
            word_writer out(dir.path("full.alq"));
            for (std::size_t words = 0; words <= room_to_write / 2; ++words) out.write_word(1);
            out.close();
        },
        ::testing::ExitedWithCode(101), "Run-time error 101: .*full\\.alq: File too large");
}

TEST(WordFileDeathTest, UnwritableDirectoryIsError5)
{
    if (running_as_root()) GTEST_SKIP() << "permission bits do not stop the superuser";
    scratch_directory dir;
    std::filesystem::create_directory(dir.path("ro"));
    // The owner can still list and enter the directory, so the lookup succeeds and only creating
    // the file is refused.
    std::filesystem::permissions(dir.path("ro"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EXIT(word_writer{dir.path("ro/x.alq")}, ::testing::ExitedWithCode(5),
                "Run-time error 5: .*ro/x\\.alq: Permission denied");
    std::filesystem::permissions(dir.path("ro"), std::filesystem::perms::owner_all);
}

}  // namespace
