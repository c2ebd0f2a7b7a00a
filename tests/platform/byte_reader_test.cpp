// Files read as plain bytes: whole into memory up to a limit, to the end
// whatever their size said when they were opened.

#include "platform/byte_reader.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/unread_bytes.h"
#include "tests/platform/scratch_directory.h"

using namespace platform;

namespace {

TEST(UnreadBytes, LastReadByTheSizeSeen)
{
    struct case_t {
        std::uintmax_t size;
        std::vector<std::size_t> reads;  // bytes each read gave
        std::vector<bool> last;          // whether it was the last by the size
    };
    const case_t cases[] = {
        {0, {5, 3}, {false, false}},  // no size known: read to the end read
        {8, {8}, {true}},             // read whole at once
        {8, {5, 3}, {false, true}},   // in pieces
        {8, {5, 2, 1}, {false, false, true}},
        {8, {10, 4}, {false, false}},  // grown: the size no longer counts
        {8, {5, 4, 9}, {false, false, false}},
    };
    for (const case_t& c : cases) {
        unread_bytes unread(c.size);
        for (std::size_t i = 0; i < c.reads.size(); ++i)
            EXPECT_EQ(unread.last_read(c.reads[i]), c.last[i]) << "size " << c.size << ", read " << i;
    }
}

std::string read_rest(byte_reader& in, std::size_t limit, bool& whole)
{
    std::string bytes;
    whole = in.read_rest(bytes, limit);
    return bytes;
}

TEST(ByteReader, ReadToTheEndWhateverTheSizeSaid)
{
    scratch_directory dir;
    const std::string bytes(40000, '\x07');
    dir.write("t.alq", bytes);
    bool whole = false;
    {
        byte_reader in(dir.path("t.alq"), byte_reader::only_regular_file{});
        ASSERT_TRUE(in.is_open());
        EXPECT_EQ(read_rest(in, 1 << 20, whole), bytes);
        EXPECT_TRUE(whole);
        char c;
        EXPECT_EQ(in.read(&c, 1), 0u) << "the end stays the end";
    }
    {
        byte_reader in(dir.path("t.alq"));
        std::ofstream(dir.path("t.alq"), std::ios::binary | std::ios::app) << "more";
        EXPECT_EQ(read_rest(in, 1 << 20, whole), bytes + "more") << "grown after the opening";
    }
    {
        byte_reader in(dir.path("t.alq"));
        char piece[100];
        EXPECT_EQ(in.read(piece, 0), 0u) << "nothing asked, nothing read";
        EXPECT_EQ(in.read(piece, sizeof piece), sizeof piece) << "a read of nothing is no end";
    }
    {
        byte_reader in(dir.path("t.alq"));
        EXPECT_EQ(read_rest(in, 1000, whole).size() > 1000, true);
        EXPECT_FALSE(whole) << "beyond the limit";
    }
    if (!std::filesystem::exists("/proc/self/status")) GTEST_SKIP() << "no /proc";
    byte_reader in("/proc/self/status");
    EXPECT_EQ(read_rest(in, 1 << 20, whole).rfind("Name:", 0), 0u) << "a size of 0 is not an empty file";
}

}  // namespace
