/*
 * Checks that numbers, factor lists and text reach every active output channel in order. The
 * fixture points the library's global channels at two files in a fresh directory, the tests write
 * through the library's functions, and contents() closes the files and reads them back. Since
 * channels and channel_count are global, they are saved before each test and restored after it.
 */
#include "tal/channels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/tal/gmp_reference.h"
#include "tests/tal/slot_fixtures.h"

using namespace platform;
using namespace numbers;

namespace {

namespace fs = std::filesystem;
using gmp_reference::make_tal;

// Two file channels in a fresh directory; the library's channels are
// restored afterwards.
class channel_files : public ::testing::Test {
protected:
    void SetUp() override
    {
        // All slots are saved, not just those in use, so that TearDown can restore the array
        // without regard to the count.
        for (int i = 0; i < channel_slots; ++i) saved_[i] = channels[i];
        saved_count_ = channel_count;
        std::random_device seed;
        // The random suffix keeps test processes that run at the same time out of each other's
        // directories.
        dir_ = fs::temp_directory_path() / ("channels_test." + std::to_string(seed()));
        fs::create_directories(dir_);
        for (int i = 0; i < 2; ++i) {
            files_.push_back(std::make_unique<text_writer>((dir_ / ("channel" + std::to_string(i))).string()));
            // The channel only borrows the writer, which files_ owns, so the pointer is valid
            // until files_ is cleared.
            channels[i] = files_.back().get();
        }
        channel_count = 2;
    }

    void TearDown() override
    {
        // The old channels come back before the writers are destroyed, so the global array never
        // points to a deleted writer. The writers in turn go before the directory, as some
        // platforms refuse to delete open files.
        for (int i = 0; i < channel_slots; ++i) channels[i] = saved_[i];
        channel_count = saved_count_;
        files_.clear();
        fs::remove_all(dir_);
    }

    // Closes the files and returns what channel i received.
    std::string contents(int i)
    {
        // Closing pushes buffered text out to the files before they are read. Tests call this more
        // than once, so a later call closes writers that are closed already. Nothing can be
        // written to the channels afterwards.
        for (auto& f : files_) f->close();
        // Binary mode keeps the \r\n line ends visible to the comparison on every platform.
        std::ifstream in(dir_ / ("channel" + std::to_string(i)), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    text_writer* saved_[channel_slots];
    int saved_count_ = 0;
    fs::path dir_;
    std::vector<std::unique_ptr<text_writer>> files_;
};

TEST_F(channel_files, factor_list_formats)
{
    struct row {
        factor_list list;
        const char* text;
    };
    // An exponent of 1 is left out, but 0 is written, and an empty list writes nothing, so its
    // line consists of the line end alone.
    const row rows[] = {
        {make_factor_list({{"2", 3}, {"3", 1}, {"5", 2}}), "2^3 * 3 * 5^2"},
        {make_factor_list({{"1009", 1}}), "1009"},
        {make_factor_list({{"7", 0}}), "7^0"},
        {make_factor_list({}), ""},
        {make_factor_list({{"3", 65535}, {"340282366920938463463374607431768211507", 1}}),
         "3^65535 * 340282366920938463463374607431768211507"},
    };
    std::string expected;
    for (const row& r : rows) {
        write_factor_list(r.list);
        channel_end_line();
        expected += std::string(r.text) + "\r\n";
    }
    EXPECT_EQ(contents(0), expected);
    EXPECT_EQ(contents(1), expected);
}

TEST_F(channel_files, numbers_and_text_reach_every_channel_in_order)
{
    tal_write(make_tal(mpz_class("123456789012345678901234567890")));
    channel_write(" = ");
    tal_write(tal_zero);
    channel_end_line();
    EXPECT_EQ(contents(0), "123456789012345678901234567890 = 0\r\n");
    EXPECT_EQ(contents(1), contents(0));
}

// The library stops on a broken precondition; what its channels received
// before stays in their files.
using channel_filesDeathTest = channel_files;

TEST_F(channel_filesDeathTest, a_broken_precondition_keeps_what_was_written)
{
    // The statement runs in a child process, which ends there. The parent has written nothing
    // itself, so the text in the files shows that the child's output was saved before it stopped,
    // including the line without an end.
    EXPECT_DEATH(
        {
            tal_write(tal_ten);
            channel_end_line();
            channel_write("unended");
            tal_precondition_failed("tal_test", "broken");
        },
        "tal: tal_test: broken");
    EXPECT_EQ(contents(0), "10\r\nunended");
    EXPECT_EQ(contents(1), contents(0));
}

TEST_F(channel_files, only_channels_up_to_the_count_are_written)
{
    // The second channel still has a valid writer in its slot; the count alone must keep output
    // away from it.
    channel_count = 1;
    tal_write(tal_ten);
    write_factor_list(make_factor_list({{"2", 2}}));
    channel_end_line();
    channel_count = 0;
    tal_write(tal_ten);
    write_factor_list(make_factor_list({{"2", 2}}));
    channel_write("x");
    channel_end_line();
    // The number 10 and the list 2^2 are written with nothing between them, which gives 102^2.
    // Everything written after the count fell to 0 is missing.
    EXPECT_EQ(contents(0), "102^2\r\n");
    EXPECT_EQ(contents(1), "");
}

}  // namespace
