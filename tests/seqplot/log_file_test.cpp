/*
 * Checks the reading of .log files, from a single line up to a whole file. parse_log_line takes an
 * index and a decimal logarithm apart and refuses anything else, and series_name turns a path into
 * the name of the curve. The tests with files on disk go through read_log_file, which brings both
 * together: it collects the points, counts the malformed lines and ends the program if the file
 * cannot be read. Those tests write their files byte for byte into a directory of their own.
 */
#include "seqplot/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace seqplot;

namespace {

// The index and the logarithm count only for accepted lines; refused ones have zeros there as
// fillers.
struct line_case {
    const char* line;
    bool ok;
    std::uint32_t index;
    double log10_term;
};

TEST(parse_log_line, accepts_what_seqgrow_writes_and_rejects_the_rest)
{
    // A number is plain digits, with a point only between digits, so signs, exponents and commas
    // are refused. The index may go up to 4294967295, the largest 32-bit value, and one more must
    // be refused, not wrapped to 0.
    const line_case cases[] = {
        {"   0\t  2.4409", true, 0, 2.4409},
        {"   1\t  2.5977", true, 1, 2.5977},
        {"65536\t144.1234", true, 65536, 144.1234},  // fields wider than 4 and 8
        {"  12\t  0.0000", true, 12, 0.0},
        {"12 3", true, 12, 3.0},           // blanks instead of a tab
        {"\t 7 \t 1.5 \t", true, 7, 1.5},  // blanks around the fields
        {"007\t01.250", true, 7, 1.25},    // leading zeros
        {"4294967295\t1", true, 4294967295u, 1.0},
        {"", false, 0, 0},
        {"   ", false, 0, 0},
        {"abc", false, 0, 0},
        {"   5", false, 0, 0},  // no logarithm
        {"   5\t", false, 0, 0},
        {"5\t2.", false, 0, 0},  // a point needs digits behind it
        {"5\t.5", false, 0, 0},  // and before it
        {"5\t-2.0", false, 0, 0},
        {"-5\t2.0", false, 0, 0},
        {"5\t2.5x", false, 0, 0},
        {"5\t2,5", false, 0, 0},
        {"5\t1e5", false, 0, 0},
        {"5\t2.5\t3", false, 0, 0},  // a third field
        {"5.0\t2.5", false, 0, 0},
        {"5:\t2.5", false, 0, 0},
        {"4294967296\t1", false, 0, 0},                // index beyond 32 bits
        {"1\t1000000000001", false, 0, 0},             // beyond any term's logarithm
        {" 0 .     276 = 2^2 * 3 * 23", false, 0, 0},  // an .elf line
    };
    for (const line_case& c : cases) {
        log_point p{};
        bool ok = parse_log_line(c.line, p);
        EXPECT_EQ(ok, c.ok) << "line \"" << c.line << "\"";
        // The values are compared only if the line was accepted and should have been, so a wrong
        // verdict is reported once, without further failures about a meaningless point.
        if (ok && c.ok) {
            EXPECT_EQ(p.index, c.index) << "line \"" << c.line << "\"";
            EXPECT_DOUBLE_EQ(p.log10_term, c.log10_term) << "line \"" << c.line << "\"";
        }
    }
}

TEST(parse_log_line, survives_huge_digit_runs)
{
    log_point p{};
    // Too many digits in front of the point must be refused in either field, without overflow.
    // Behind the point they only add precision, so a fraction of 100000 digits is accepted and
    // rounds to the nearest double.
    EXPECT_FALSE(parse_log_line(std::string(100000, '9') + "\t1.0", p));
    EXPECT_FALSE(parse_log_line(std::string("1\t") + std::string(100000, '9'), p));
    EXPECT_TRUE(parse_log_line(std::string("1\t2.") + std::string(100000, '5'), p));
    EXPECT_DOUBLE_EQ(p.log10_term, 2.5555555555555555);
}

TEST(series_name, is_the_base_name_without_a_final_log_extension)
{
    // Just one extension is taken off: "x.log.log" keeps its first. A bare ".log" stays whole, as
    // the name would be empty without it, and a ".log" in a directory name plays no part.
    const std::pair<const char*, const char*> cases[] = {
        {"276.log", "276"},     {"seqs/276.log", "276"}, {"/tmp/a/b/564.LOG", "564"},
        {"1000.Log", "1000"},   {"x.log.log", "x.log"},  {"276", "276"},
        {"276.txt", "276.txt"}, {".log", ".log"},        {"dir.log/276.log", "276"},
    };
    for (auto [path, name] : cases) EXPECT_EQ(series_name(path), name) << path;
}

class log_file_on_disk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seed and the name of the test make up the directory name, so the tests of this
        // fixture do not meet each other's files, even when run at the same time.
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("seqplot-log-") + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& bytes)
    {
        std::string path = (dir_ / name).string();
        // Binary mode keeps "\r\n" and "\n" as the test wrote them on every platform. The unnamed
        // stream is destroyed at the end of this statement, which closes the file before its path
        // is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path dir_;
};

TEST_F(log_file_on_disk, reads_crlf_lf_and_a_missing_final_line_end)
{
    std::string path = write("276.log", "   0\t  2.4409\r\n   1\t  2.5977\n   2\t  2.8426");
    log_reading r = read_log_file(path);
    EXPECT_EQ(r.series.name, "276");
    // The third point shows that the last line counts without a line end. The test must stop here
    // if it is missing, since points[2] is read next.
    ASSERT_EQ(r.series.points.size(), 3u);
    EXPECT_EQ(r.series.points[2].index, 2u);
    EXPECT_DOUBLE_EQ(r.series.points[2].log10_term, 2.8426);
    EXPECT_EQ(r.malformed_lines, 0u);
}

TEST_F(log_file_on_disk, skips_blank_lines_silently_and_counts_malformed_ones)
{
    std::string path = write("x.log", "\r\n   0\t  1.0000\r\n  \r\ngarbage\r\n   1\t  2.0000\r\n"
                                      "   2\t\r\n\x01\x02\xff\r\n   3\t  3.0000\r\n");
    log_reading r = read_log_file(path);
    ASSERT_EQ(r.series.points.size(), 3u);
    EXPECT_EQ(r.series.points[2].index, 3u);
    EXPECT_EQ(r.malformed_lines, 3u);
    EXPECT_EQ(r.first_malformed_line, 4u);
}

TEST_F(log_file_on_disk, an_empty_file_has_no_points)
{
    log_reading r = read_log_file(write("0.log", ""));
    EXPECT_TRUE(r.series.points.empty());
    EXPECT_EQ(r.malformed_lines, 0u);
    // Lines are numbered from 1, so 0 stands for no malformed line.
    EXPECT_EQ(r.first_malformed_line, 0u);
}

TEST_F(log_file_on_disk, a_missing_file_or_a_directory_ends_the_program_with_its_dos_number)
{
    std::string missing = (dir_ / "none.log").string();
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the tests, and
    // matches the pattern against its standard error. The code is 2 for a missing file, 3 for a
    // missing directory on the way and 5 for a directory in place of the file.
    EXPECT_EXIT(read_log_file(missing), ::testing::ExitedWithCode(2), "none\\.log");
    std::string missing_dir = (dir_ / "nodir" / "x.log").string();
    EXPECT_EXIT(read_log_file(missing_dir), ::testing::ExitedWithCode(3), "x\\.log");
    std::filesystem::create_directory(dir_ / "d.log");
    EXPECT_EXIT(read_log_file((dir_ / "d.log").string()), ::testing::ExitedWithCode(5), "d\\.log");
}

}  // namespace
