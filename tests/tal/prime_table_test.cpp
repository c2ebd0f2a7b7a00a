/*
 * Checks how the prime table is looked up, read, generated and replaced, using real files in a
 * temporary directory. The fixture builds the expected primes with GMP and turns them into the
 * bytes of a good file; the tests write that file whole, damaged, shortened or lengthened, or
 * leave it out, then compare the screen text, the global table and the bytes on disk. Failures
 * that end the program are run as death tests and matched by exit code. The working directory, the
 * table, the channels and the screen writer are shared by the whole process, so a test that
 * changes the channels or fills only part of the table puts them back.
 */
#include "tal/prime_table.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/directory_search.h"
#include "platform/text_file.h"
#include "tal/channels.h"

using namespace platform;
using namespace numbers;

namespace {

namespace fs = std::filesystem;

// The primes below 65536 by GMP, independent of the library's sieve and of
// make_prime_table's trial division.
std::vector<std::uint16_t> gmp_primes()
{
    // Starting from 1, the first mpz_nextprime gives 2. The loop ends at 65537, before the cast,
    // so each value stored fits 16 bits.
    std::vector<std::uint16_t> primes;
    mpz_t p;
    mpz_init_set_ui(p, 1);
    for (;;) {
        mpz_nextprime(p, p);
        if (mpz_cmp_ui(p, 65536) >= 0) break;
        primes.push_back(static_cast<std::uint16_t>(mpz_get_ui(p)));
    }
    mpz_clear(p);
    return primes;
}

std::string file_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The low byte goes first whatever the byte order of the host: 65521 is 0xFFF1 and becomes F1 FF.
std::string little_endian_bytes(const std::vector<std::uint16_t>& words)
{
    std::string bytes;
    for (std::uint16_t w : words) {
        bytes += static_cast<char>(w & 0xFF);
        bytes += static_cast<char>(w >> 8);
    }
    return bytes;
}

// The stream is closed when the function returns, so the bytes are in the file before a test reads
// it. An existing file is overwritten.
void write_file(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Every test runs in a fresh directory `inner` inside a fresh directory
// `outer`, so "./" and "../" are places the test controls; the working
// directory is restored afterwards.
class prime_table_files : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A table in one of these places would hide the files of the tests. The skip leaves SetUp
        // before outer_ is set, and TearDown relies on that.
        for (int i : {0, 3, 4}) {
            const std::string path = std::string(prime_dirs[i]) + prime_table_file;
            if (entry_exists(path)) GTEST_SKIP() << path << " exists on this machine and would be found first";
        }
        saved_ = fs::current_path();
        std::random_device seed;
        outer_ = fs::temp_directory_path() / ("prime_table_test." + std::to_string(seed()));
        inner_ = outer_ / "inner";
        fs::create_directories(inner_);
        fs::current_path(inner_);
        primes_ = gmp_primes();
        good_ = little_endian_bytes(primes_);
    }

    void TearDown() override
    {
        // Empty after a skip: nothing was created and saved_ holds no directory to return to.
        if (outer_.empty()) return;
        // Leave the directory before deleting it; some systems refuse to remove the current one.
        fs::current_path(saved_);
        fs::remove_all(outer_);
    }

    // Runs read_prime_table and returns what it wrote on the screen.
    std::string read_table()
    {
        // Text still pending from earlier would otherwise land in the capture; the second flush
        // brings out what the read itself wrote.
        text_writer::screen().flush();
        ::testing::internal::CaptureStdout();
        read_prime_table();
        text_writer::screen().flush();
        return ::testing::internal::GetCapturedStdout();
    }

    void expect_true_table()
    {
        // The sizes must agree before the loop indexes primes_. A failed ASSERT leaves only this
        // helper, not the calling test.
        ASSERT_EQ(primes_.size(), static_cast<std::size_t>(prime_table_size));
        for (int i = 0; i < prime_table_size; ++i) {
            ASSERT_EQ(prime_table[i], primes_[i]) << "prime_table[" << i << "]";
        }
    }

    std::string damaged() const
    {
        std::string bytes = good_;
        // Entry 1000 starts at byte 2000, its low byte. The prime there is 7927 (0x1EF7), which
        // becomes 7925 (0x1EF5), a multiple of 5. The file length and the last entry stay the
        // same, so read_message is still expected.
        bytes[2 * 1000] ^= 2;  // prime_table[1000] changed
        return bytes;
    }

    static std::string warning(const std::string& file)
    {
        return "*** Warning: " + file + " does not hold the primes below 65536; using computed table.\n";
    }

    fs::path saved_, outer_, inner_;
    std::vector<std::uint16_t> primes_;
    std::string good_;
};

const std::string read_message = "Primetable is being read now!    65521\n";

TEST_F(prime_table_files, read_from_current_directory)
{
    write_file("primetab.bin", good_);
    // Cleared so that correct values can only come from this read, not from an earlier test.
    prime_table.fill(0);
    EXPECT_EQ(read_table(), read_message);
    expect_true_table();
}

TEST_F(prime_table_files, current_directory_before_parent)
{
    // Damaged copies tell by their warning which one was read.
    write_file("primetab.bin", damaged());
    write_file("../primetab.bin", damaged());
    EXPECT_EQ(read_table(), read_message + warning("./primetab.bin"));
    fs::remove("primetab.bin");
    EXPECT_EQ(read_table(), read_message + warning("../primetab.bin"));
    expect_true_table();
    // The result is the directory prefix alone, without the file name.
    EXPECT_EQ(find_prime_table(), "../");
}

TEST_F(prime_table_files, generated_when_absent)
{
    prime_table.fill(0);
    EXPECT_EQ(read_table(), "Generating Prime Table\n"
                            "Antal = 6542\n"
                            "2 3 5 7 11 13 17 19 23 29 \n"
                            "65449 65479 65497 65519 65521 \n" +
                                read_message);
    expect_true_table();
    EXPECT_EQ(fs::file_size("primetab.bin"), static_cast<std::uintmax_t>(prime_table_bytes));
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print 13084 raw bytes.
    EXPECT_TRUE(file_bytes("primetab.bin") == good_) << "primetab.bin does not hold the primes as little-endian words";
    // The next start finds the new file.
    EXPECT_EQ(read_table(), read_message);
}

TEST_F(prime_table_files, damaged_contents_are_replaced_by_computed_table)
{
    const std::string bad = damaged();
    write_file("primetab.bin", bad);
    EXPECT_EQ(read_table(), read_message + warning("./primetab.bin"));
    expect_true_table();
    EXPECT_TRUE(file_bytes("primetab.bin") == bad) << "the damaged file must be left as it was";
}

TEST_F(prime_table_files, longer_file_read_for_its_first_13084_bytes)
{
    write_file("primetab.bin", good_ + std::string(100, '\x07'));
    EXPECT_EQ(read_table(), read_message);
    expect_true_table();
}

TEST_F(prime_table_files, tal_init_makes_the_screen_channel_1)
{
    write_file("primetab.bin", good_);
    text_writer* const saved[channel_slots] = {channels[0], channels[1], channels[2], channels[3]};
    const int saved_count = channel_count;
    // Any count other than 1 would do: it shows that tal_init sets the count rather than finding
    // it right.
    channel_count = 3;
    text_writer::screen().flush();
    ::testing::internal::CaptureStdout();
    tal_init();
    text_writer::screen().flush();
    // EXPECT rather than ASSERT from here on, so the channels are restored even after a mismatch.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), read_message);
    EXPECT_EQ(channel_count, 1);
    EXPECT_EQ(channels[0], &text_writer::screen());
    for (int i = 0; i < channel_slots; ++i) channels[i] = saved[i];
    channel_count = saved_count;
}

using prime_table_files_death = prime_table_files;

TEST_F(prime_table_files_death, short_file_ends_with_read_error)
{
    // One byte short: 13083 bytes leave the last prime with only its low byte.
    write_file("primetab.bin", good_.substr(0, prime_table_bytes - 1));
    text_writer::screen().flush();
    EXPECT_EXIT(read_prime_table(), ::testing::ExitedWithCode(100), "primetab.bin");
}

TEST_F(prime_table_files_death, empty_file_ends_with_read_error)
{
    write_file("primetab.bin", "");
    text_writer::screen().flush();
    EXPECT_EXIT(read_prime_table(), ::testing::ExitedWithCode(100), "primetab.bin");
}

TEST_F(prime_table_files_death, directory_of_that_name_ends_with_access_denied)
{
    fs::create_directory("primetab.bin");
    // With this good table in the parent, exit code 5 shows that the search stops at the directory
    // instead of passing over it.
    write_file("../primetab.bin", good_);  // found later in the order: not reached
    text_writer::screen().flush();
    EXPECT_EXIT(read_prime_table(), ::testing::ExitedWithCode(5), "primetab.bin");
}

TEST(make_prime_table, reports_and_fills_first_primes)
{
    const auto saved = prime_table;
    text_writer::screen().flush();
    ::testing::internal::CaptureStdout();
    // With 20 primes the report gives the first ten and the last five, entries 15 to 19, which are
    // 53 to 71.
    make_prime_table(20);
    text_writer::screen().flush();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Generating Prime Table\n"
                                                        "Antal = 20\n"
                                                        "2 3 5 7 11 13 17 19 23 29 \n"
                                                        "53 59 61 67 71 \n");
    EXPECT_EQ(prime_table[19], 71);
    EXPECT_EQ(prime_table[20], saved[20]) << "entries above the count are left alone";
    prime_table = saved;
}

}  // namespace
