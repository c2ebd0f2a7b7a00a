// Where the whole records of a .alq end: a cut-short record or a stray byte
// at the end is found, whole records (ordinary and extended) are kept.

#include "seqextend/alq_tail.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace seqextend;

namespace {

std::string bytes_of(const std::vector<std::uint16_t>& words)
{
    std::string bytes;
    for (std::uint16_t w : words) {
        bytes.push_back(static_cast<char>(w & 0xFF));
        bytes.push_back(static_cast<char>(w >> 8));
    }
    return bytes;
}

// Term 2: 257; term 3: 65539 (2 limbs); term 5: an extended record of 16 limbs.
std::vector<std::uint16_t> three_records()
{
    std::vector<std::uint16_t> words{0x0021, 0x0101, 0x0032, 0x0003, 0x0001, 0x0050, 16};
    for (int k = 0; k < 15; ++k) words.push_back(0);
    words.push_back(1);
    return words;
}

TEST(AlqTail, EveryCutInsideARecordFallsBackToTheRecordBefore)
{
    const std::string whole = bytes_of(three_records());
    const std::uint64_t ends[] = {0, 4, 10, whole.size()};
    for (std::uint64_t cut = 0; cut <= whole.size(); ++cut) {
        std::uint64_t expected = 0;
        for (std::uint64_t end : ends)
            if (end <= cut) expected = end;
        const alq_tail tail = find_alq_tail(std::string_view(whole).substr(0, cut));
        EXPECT_EQ(tail.whole_bytes, expected) << "cut at " << cut;
        EXPECT_FALSE(tail.damaged);
    }
}

TEST(AlqTail, ABadExtendedCountIsDamageNotATear)
{
    std::vector<std::uint16_t> words{0x0021, 0x0101, 0x0030, 40, 1, 2, 3};
    const alq_tail tail = find_alq_tail(bytes_of(words));
    EXPECT_TRUE(tail.damaged);
    EXPECT_EQ(tail.whole_bytes, 4u);
}

}  // namespace
