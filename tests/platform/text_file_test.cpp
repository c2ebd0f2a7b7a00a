#include "platform/text_file.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/run_time_error.h"
#include "tests/platform/no_room_to_write.h"
#include "tests/platform/scratch_directory.h"

using namespace platform;

namespace {

std::vector<std::string> read_all_lines(const std::string& path)
{
    text_reader in(path);
    std::vector<std::string> lines;
    std::string line;
    while (in.read_line(line)) lines.push_back(line);
    EXPECT_FALSE(in.read_line(line)) << "the end stays the end";
    in.close();
    return lines;
}

using lines_t = std::vector<std::string>;

TEST(TextReader, LineEndsAndLastLine)
{
    struct case_t {
        std::string bytes;
        lines_t lines;
    };
    const case_t cases[] = {
        {"", {}},
        {"\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\r", {"a", "b"}},  // a lone CR at the end is a line end too
        {"a\r\r\n", {"a\r"}},    // only the CR right before LF belongs to the line end
        {"a\rb\n", {"a\rb"}},    // a CR inside a line is kept
        {std::string("x\0y\n\x01\xff", 6), {std::string("x\0y", 3), "\x01\xff"}},
    };
    scratch_directory dir;
    for (const auto& c : cases) {
        dir.write("t.elf", c.bytes);
        EXPECT_EQ(read_all_lines(dir.path("t.elf")), c.lines) << "bytes: \"" << c.bytes << '"';
    }
}

TEST(TextReader, LongLinesAreWholeAcrossBuffers)
{
    scratch_directory dir;
    // A CR LF split across the 64 KiB reading buffer, and a line much longer
    // than any buffer.
    for (std::size_t length : {65534u, 65535u, 65536u, 65537u, 1u << 20}) {
        std::string line(length, 'x');
        for (std::size_t i = 0; i < length; i += 997) line[i] = static_cast<char>('0' + i % 10);
        dir.write("t.elf", line + "\r\n" + line + "\nend");
        EXPECT_EQ(read_all_lines(dir.path("t.elf")), (lines_t{line, line, "end"})) << "length " << length;
    }
    std::string huge(10u << 20, '7');
    dir.write("t.elf", huge);
    auto lines = read_all_lines(dir.path("t.elf"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], huge);
}

// Lines read as views of the reading buffer: lines of every length cross
// its end at every offset (the rest is moved to its front), lines longer
// than it are gathered, and each view holds until the next read.
TEST(TextReader, LinesAsViewsAcrossBuffers)
{
    scratch_directory dir;
    lines_t lines;
    std::string bytes;
    unsigned seed = 1;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < 20000; ++i) {
        const std::size_t length = i % 5000 == 4999 ? 70000 + next() % 70000 : next() % 90;
        std::string line(length, 'a');
        for (char& c : line) c = static_cast<char>('0' + next() % 12);  // digits and two other characters
        lines.push_back(line);
        bytes += line + (next() % 3 == 0 ? "\r\n" : "\n");
    }
    lines.push_back("last");
    bytes += "last\r";
    dir.write("t.elf", bytes);
    text_reader in(dir.path("t.elf"));
    lines_t read;
    std::string_view view;
    while (in.read_line(view)) read.emplace_back(view);
    EXPECT_FALSE(in.read_line(view));
    in.close();
    EXPECT_EQ(read, lines);
}

// The size seen at the opening ends the reading without one more read, but
// is no limit: a file that grows or shrinks meanwhile is read as it then
// is, and a file that shows no size (the kernel's own) is read to its end.
TEST(TextReader, FilesWhoseSizeChanges)
{
    scratch_directory dir;
    for (const std::size_t length : {10u, 65536u, 200000u}) {
        const std::string first(length, 'x');
        dir.write("t.elf", first + "\n");
        text_reader grown(dir.path("t.elf"));
        {
            std::ofstream more(dir.path("t.elf"), std::ios::binary | std::ios::app);
            more << "more\r\nlast";
        }
        lines_t lines;
        std::string line;
        while (grown.read_line(line)) lines.push_back(line);
        EXPECT_EQ(lines, (lines_t{first, "more", "last"})) << "length " << length;

        dir.write("t.elf", first + "\n" + first + "\n");
        text_reader shrunk(dir.path("t.elf"));
        std::filesystem::resize_file(dir.path("t.elf"), length + 1);
        lines.clear();
        while (shrunk.read_line(line)) lines.push_back(line);
        EXPECT_EQ(lines, lines_t{first}) << "length " << length;
    }
    if (!std::filesystem::exists("/proc/self/status")) GTEST_SKIP() << "no /proc";
    const lines_t status = read_all_lines("/proc/self/status");
    ASSERT_FALSE(status.empty()) << "a size of 0 is not an empty file";
    EXPECT_EQ(status[0].rfind("Name:", 0), 0u) << status[0];
}

TEST(TextWriterDeathTest, FilesGetCrLf)
{
    scratch_directory dir;
    std::string big(200000, 'b');
    text_writer out(dir.path("t.log"));
    out.write("abc");
    out.end_line();
    out.write('d');
    out.end_line();
    out.end_line();
    out.write(big);
    out.write('!');
    out.end_line();
    out.close();
    EXPECT_FALSE(out.is_open());
    EXPECT_EQ(dir.read("t.log"), "abc\r\nd\r\n\r\n" + big + "!\r\n");
    // A line written after the close would be lost without a word.
    EXPECT_EXIT(out.write('x'), ::testing::ExitedWithCode(103), "Run-time error 103: .*t\\.log: file not open");
}

TEST(TextWriter, CreateEmptiesAnExistingFile)
{
    scratch_directory dir;
    dir.write("seqstat.dat", "old line\r\n");
    text_writer out(dir.path("seqstat.dat"));
    out.close();
    EXPECT_EQ(dir.read("seqstat.dat"), "");
}

TEST(TextFileDeathTest, OpenAndWriteFailures)
{
    scratch_directory dir;
    std::filesystem::create_directory(dir.path("d.elf"));
    EXPECT_EXIT(text_reader{dir.path("d.elf")}, ::testing::ExitedWithCode(5),
                "Run-time error 5: .*d\\.elf: is a directory");
    EXPECT_EXIT(text_reader{dir.path("none.elf")}, ::testing::ExitedWithCode(2),
                "Run-time error 2: .*none\\.elf: No such file or directory");
    EXPECT_EXIT(text_reader{dir.path("none/x.elf")}, ::testing::ExitedWithCode(3),
                "Run-time error 3: .*none/x\\.elf: ");
    EXPECT_EXIT(text_writer{dir.path("d.elf")}, ::testing::ExitedWithCode(5),
                "Run-time error 5: .*d\\.elf: Is a directory");
    EXPECT_EXIT(text_writer{dir.path("none/x.elf")}, ::testing::ExitedWithCode(3),
                "Run-time error 3: .*none/x\\.elf: ");
    // A write beyond the file size limit fails like one on a full disk.
    EXPECT_EXIT(
        {
            leave_no_room_to_write();
            text_writer out(dir.path("full.elf"));
            for (std::size_t written = 0; written <= room_to_write; written += 20) {
                out.write("0 .   12 = 2^2 * 3");
                out.end_line();
            }
            out.close();
        },
        ::testing::ExitedWithCode(101), "Run-time error 101: .*full\\.elf: File too large");
}

// Nothing but a regular file is read or written: a FIFO is refused at once
// instead of stalling the run, a device in place of an output is refused,
// and a symbolic link in place of an output is replaced, its target left
// alone. The null device stands for an output that shows nothing.
TEST(TextFileDeathTest, OnlyRegularFiles)
{
    scratch_directory dir;
    ASSERT_EQ(::mkfifo(dir.path("fifo.elf").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.path("zero.elf"));
    EXPECT_EXIT(text_reader{dir.path("fifo.elf")}, ::testing::ExitedWithCode(5),
                "Run-time error 5: .*fifo\\.elf: is not a regular file");
    EXPECT_EXIT(text_writer{dir.path("fifo.elf")}, ::testing::ExitedWithCode(5),
                "Run-time error 5: .*fifo\\.elf: is not a regular file");
    EXPECT_EXIT(text_reader{dir.path("zero.elf")}, ::testing::ExitedWithCode(5),
                "Run-time error 5: .*zero\\.elf: is not a regular file");
    EXPECT_EXIT(text_writer{dir.path("zero.elf")}, ::testing::ExitedWithCode(5),
                "Run-time error 5: .*zero\\.elf: is not a regular file");
    EXPECT_EXIT(text_writer{"/dev/zero"}, ::testing::ExitedWithCode(5),
                "Run-time error 5: /dev/zero: is not a regular file");

    dir.write("outside.elf", "kept");
    std::filesystem::create_symlink(dir.path("outside.elf"), dir.path("12.elf"));
    {
        text_writer out(dir.path("12.elf"));
        out.write("new");
        out.close();
    }
    EXPECT_EQ(dir.read("outside.elf"), "kept");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path("12.elf")));
    EXPECT_EQ(dir.read("12.elf"), "new");

    text_writer nothing("/dev/null");
    nothing.write("shown nowhere");
    nothing.close();
}

// Points standard output and standard error of a death test's child at one
// file, so the test sees both streams in the order they arrived.
void redirect_output_to(const std::string& path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) std::abort();
    ::close(fd);
}

TEST(ScreenDeathTest, ScreenUsesLfAndIsFlushedAtTheNormalEnd)
{
    scratch_directory dir;
    text_writer::screen().flush();
    EXPECT_EXIT(
        {
            redirect_output_to(dir.path("out"));
            auto& screen = text_writer::screen();
            screen.write("564 : ");
            screen.write('7');
            screen.end_line();
            screen.write("no line end");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(dir.read("out"), "564 : 7\nno line end");
}

TEST(ScreenDeathTest, ErrorExitKeepsScreenOrderAndOpenFiles)
{
    scratch_directory dir;
    text_writer::screen().flush();
    EXPECT_EXIT(
        {
            redirect_output_to(dir.path("out"));
            text_writer summary(dir.path("seqstat.dat"));
            summary.write("276 summary");
            summary.end_line();
            text_writer::screen().write("before");
            text_writer::screen().end_line();
            text_writer::screen().write("partial");
            run_time_error(100, "564.alq", "read past end of file");
        },
        ::testing::ExitedWithCode(100), "");
    EXPECT_EQ(dir.read("out"), "before\npartial\nRun-time error 100: 564.alq: read past end of file\n"
                               "");
    EXPECT_EQ(dir.read("seqstat.dat"), "276 summary\r\n");
}

TEST(ScreenDeathTest, FullStandardOutputIsError101)
{
    text_writer::screen().flush();
    EXPECT_EXIT(
        {
            int fd = ::open("/dev/full", O_WRONLY);
            if (fd < 0 || ::dup2(fd, 1) < 0) std::abort();
            text_writer::screen().write("lost");
            text_writer::screen().end_line();
            std::exit(0);
        },
        ::testing::ExitedWithCode(101), "Run-time error 101: standard output: No space left on device");
}

}  // namespace
