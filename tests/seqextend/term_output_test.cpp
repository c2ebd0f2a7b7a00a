// A term's .elf line and .alq records, and the records left out after a
// torn run had written the first ones.

#include "seqextend/term_output.h"

#include <gtest/gtest.h>

#include <string>

using namespace numbers;
using namespace seqextend;

namespace {

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

TEST(TermOutput, ElfLines)
{
    const prime_powers f{{2, 2}, {3, 1}, {23, 1}};
    EXPECT_EQ(elf_term_line(0, 276, f), " 0 .     276 = 2^2 * 3 * 23\r\n");
    EXPECT_EQ(elf_term_line(12345, 276, f), " 12345 . 276 = 2^2 * 3 * 23\r\n");
    EXPECT_EQ(elf_value_line(2, 1184), " 2 .     1184\r\n");
    EXPECT_EQ(elf_unfinished_line(10, 1000), " 10 .    1000 = \r\n");
}

// The worked example of the format: term 2 = 2^2 * 3 * 257^2 * 4294967311,
// term 3 = 2 * 65539 * 4294967311^2.
TEST(TermOutput, RecordsOfTheWorkedExample)
{
    std::string bytes;
    ASSERT_TRUE(term_record_bytes(2, {{2, 2}, {3, 1}, {257, 2}, {mpz_class("4294967311"), 1}}, 0, bytes));
    EXPECT_EQ(hex(bytes), "21000101");
    const prime_powers term3{{2, 1}, {65539, 1}, {mpz_class("4294967311"), 2}};
    ASSERT_TRUE(term_record_bytes(3, term3, 0, bytes));
    EXPECT_EQ(hex(bytes), "32000300010033000f0000000100");
    ASSERT_TRUE(term_record_bytes(3, term3, 1, bytes));
    EXPECT_EQ(hex(bytes), "33000f0000000100");
    ASSERT_TRUE(term_record_bytes(3, term3, 2, bytes));
    EXPECT_EQ(hex(bytes), "");
    // Index 4100 keeps its low 12 bits.
    ASSERT_TRUE(term_record_bytes(4100, {{1009, 2}}, 0, bytes));
    EXPECT_EQ(hex(bytes), "4100f103");
}

TEST(TermOutput, ExtendedRecordAndSlotConversion)
{
    // 2^255 + 95 has 16 limbs: an extended record, the count behind the head word.
    const mpz_class p = (mpz_class(1) << 255) + 95;
    std::string bytes;
    ASSERT_TRUE(term_record_bytes(1, {{p, 2}}, 0, bytes));
    ASSERT_EQ(bytes.size(), 2u * 18);
    EXPECT_EQ(hex(bytes.substr(0, 6)), "10001000"
                                       "5f00");
    short_tal slot;
    ASSERT_TRUE(to_short_tal(p, slot));
    EXPECT_EQ(from_tal(slot), p);
    EXPECT_FALSE(to_short_tal(mpz_class(1) << short_tal_bits, slot));
}

}  // namespace
