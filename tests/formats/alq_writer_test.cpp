// Writing .alq records: the difficult-factor rule, the index stamp, and the
// bytes on disk.

#include "formats/alq_writer.h"

#include "platform/word_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/scratch_directory.h"
#include "tests/tal/gmp_reference.h"

using namespace platform;
using namespace numbers;
using namespace formats;

namespace {

// A sorted and merged list from (factor, exponent) pairs.
factor_list make_list(const std::vector<std::pair<mpz_class, unsigned>>& entries)
{
    factor_list list;
    for (const auto& [f, e] : entries) {
        gmp_reference::from_mpz(f, list.factor[list.count]);
        list.exponent[list.count++] = static_cast<std::uint16_t>(e);
    }
    return list;
}

std::vector<std::uint16_t> words_of(const record_buffer& records)
{
    return {records.words, records.words + records.count};
}

std::string bytes_of(std::initializer_list<unsigned> bytes)
{
    std::string s;
    for (unsigned b : bytes) s += static_cast<char>(b);
    return s;
}

// Term 2 = 2^2 * 3 * 257^2 * 4294967311 stores 257; term 3 =
// 2 * 65539 * 4294967311^2 stores 65539 and 4294967311. Nine words.
TEST(AlqWriter, WorkedExampleByteForByte)
{
    scratch_directory dir;
    const std::string path = dir.path("564.alq");
    record_buffer records;
    {
        word_writer file(path);
        ASSERT_TRUE(collect_difficult(make_list({{2, 2}, {3, 1}, {257, 2}, {4294967311u, 1}}), records));
        EXPECT_EQ(words_of(records), (std::vector<std::uint16_t>{0x0001, 0x0101}));
        stamp_term_index(2, records);
        EXPECT_EQ(words_of(records), (std::vector<std::uint16_t>{0x0021, 0x0101}));
        append_records(records, file);

        ASSERT_TRUE(collect_difficult(make_list({{2, 1}, {65539, 1}, {4294967311u, 2}}), records));
        stamp_term_index(3, records);
        append_records(records, file);
        file.close();
    }
    EXPECT_EQ(dir.read("564.alq"), bytes_of({0x21, 0x00, 0x01, 0x01, 0x32, 0x00, 0x03, 0x00, 0x01, 0x00, 0x33, 0x00,
                                             0x0F, 0x00, 0x00, 0x00, 0x01, 0x00}));
}

TEST(CollectDifficult, TheRule)
{
    const mpz_class big = (mpz_class(1) << 200) + 235;  // 13 limbs
    struct rule_case {
        const char* what;
        std::vector<std::pair<mpz_class, unsigned>> list;
        std::vector<std::uint16_t> words;
    };
    const rule_case cases[] = {
        {"an empty list", {}, {}},
        {"a prime alone", {{65537, 1}}, {}},
        {"a prime power alone", {{65537, 3}}, {0x0002, 0x0001, 0x0001}},
        {"256 is never stored, 257 is", {{256, 2}, {257, 1}, {263, 1}}, {0x0001, 257}},
        {"the largest with exponent 1 is left out", {{2, 1}, {3, 1}, {1009, 1}}, {}},
        {"the largest with exponent 2 is stored", {{7, 2}, {1009, 2}}, {0x0001, 1009}},
        {"several, ascending",
         {{3, 1}, {257, 1}, {65539, 1}, {big, 1}, {big + 2, 1}},
         {0x0001, 257, 0x0002, 0x0003, 0x0001, 0x000D, 235, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0100}},
    };
    record_buffer records;
    for (const rule_case& c : cases) {
        ASSERT_TRUE(collect_difficult(make_list(c.list), records)) << c.what;
        EXPECT_EQ(words_of(records), c.words) << c.what;
    }
}

// Up to 15 limbs a factor gets the ordinary record, 16 to 32 the extended
// one (head word 0, limb count, limbs), and beyond 32 none: only a list whose
// product is no term below 2^1024 can hold one (for example with a factor 0
// in it).
TEST(CollectDifficult, ExtendedRecordsFromSixteenToThirtyTwoLimbs)
{
    const auto of_limbs = [](int limbs) -> mpz_class { return (mpz_class(1) << (16 * limbs - 1)) + 3; };
    struct size_case {
        int limbs;
        bool stored;
        std::vector<std::uint16_t> head;  // the words in front of the limbs
    };
    const size_case cases[] = {
        {15, true, {0x000F}},     {16, true, {0x0000, 16}}, {17, true, {0x0000, 17}},
        {32, true, {0x0000, 32}}, {33, false, {}},          {64, false, {}},
    };
    record_buffer records;
    for (const size_case& c : cases) {
        const mpz_class f = of_limbs(c.limbs);
        ASSERT_EQ(collect_difficult(make_list({{0, 1}, {f, 1}, {f + 2, 1}}), records), c.stored) << c.limbs;
        if (!c.stored) {
            EXPECT_EQ(records.count, 0) << c.limbs;
            continue;
        }
        std::vector<std::uint16_t> expected = c.head;
        expected.push_back(3);
        expected.resize(c.head.size() + static_cast<std::size_t>(c.limbs) - 1, 0);
        expected.push_back(0x8000);
        EXPECT_EQ(words_of(records), expected) << c.limbs;
    }
    // The largest with exponent 1 is left out whatever its size.
    EXPECT_TRUE(collect_difficult(make_list({{0, 1}, {of_limbs(40), 1}}), records));
    EXPECT_EQ(records.count, 0);
}

// A full list of 131 factors of 32 limbs fills the buffer exactly.
TEST(CollectDifficult, FullListFitsTheBuffer)
{
    std::vector<std::pair<mpz_class, unsigned>> entries;
    for (int i = 0; i < factor_list_capacity; ++i) entries.emplace_back((mpz_class(1) << 511) + 2 * i + 1, 2);
    record_buffer records;
    ASSERT_TRUE(collect_difficult(make_list(entries), records));
    EXPECT_EQ(records.count, record_buffer::capacity);
}

// The index goes into the head word of an extended record; its limb count
// and limbs stay as they are, and the records behind it are found.
TEST(StampTermIndex, ExtendedRecords)
{
    const mpz_class sixteen = (mpz_class(0x0010) << 240) + 5;  // 16 limbs, the top one 0x0010
    record_buffer records;
    ASSERT_TRUE(collect_difficult(make_list({{257, 1}, {sixteen, 1}, {sixteen + 2, 2}}), records));
    stamp_term_index(4100, records);
    std::vector<std::uint16_t> expected = {0x0041, 257};
    for (std::uint16_t low : {5, 7}) {
        for (std::uint16_t w : {0x0040, 16}) expected.push_back(w);
        expected.push_back(low);
        expected.resize(expected.size() + 14, 0);
        expected.push_back(0x0010);
    }
    EXPECT_EQ(words_of(records), expected);

    scratch_directory dir;
    {
        word_writer file(dir.path("t.alq"));
        append_records(records, file);
        file.close();
    }
    const std::string bytes = dir.read("t.alq");
    ASSERT_EQ(bytes.size(), 2 * expected.size());
    EXPECT_EQ(bytes.substr(4, 6), bytes_of({0x40, 0x00, 0x10, 0x00, 0x05, 0x00}));
}

// Only the offset's low 12 bits reach the head words: term 4100 is stored as
// 4, and a wrapped offset 65534 as 4094.
TEST(StampTermIndex, KeepsTwelveBits)
{
    struct stamp_case {
        std::uint16_t offset;
        std::uint16_t first_head;
    };
    for (auto [offset, head] :
         {stamp_case{0, 0x0001}, stamp_case{4100, 0x0041}, stamp_case{4095, 0xFFF1}, stamp_case{65534, 0xFFE1}}) {
        record_buffer records;
        ASSERT_TRUE(collect_difficult(make_list({{1009, 1}, {65539, 1}, {1 << 20, 1}}), records));
        stamp_term_index(offset, records);
        ASSERT_EQ(records.count, 5);
        EXPECT_EQ(records.words[0], head) << offset;
        EXPECT_EQ(records.words[1], 1009);
        EXPECT_EQ(records.words[2], static_cast<std::uint16_t>((head & 0xFFF0) | 2)) << offset;
        EXPECT_EQ(records.words[3], 3);
        EXPECT_EQ(records.words[4], 1);
    }
}

}  // namespace

namespace {

decimal_wide to_wide(const mpz_class& z)
{
    const mpz_class high = z >> 64;
    const mpz_class low = z - (high << 64);
    return (decimal_wide{high.get_ui()} << 64) | low.get_ui();
}

}  // namespace

// The 128-bit lists of the usual .elf line give the records of the slots,
// word for word: the rule's cases, exponents 0 among them, and random lists
// with factors around 256 and up to 2^128 - 1.
TEST(CollectDifficultWide, SameRecordsAsFromSlots)
{
    std::vector<std::vector<std::pair<mpz_class, unsigned>>> lists = {
        {},
        {{65537, 1}},
        {{65537, 3}},
        {{256, 2}, {257, 1}, {263, 1}},
        {{2, 1}, {3, 1}, {1009, 1}},
        {{7, 2}, {1009, 2}},
        {{7, 2}, {1009, 2}, {2003, 0}, {4001, 0}},
        {{257, 0}, {1009, 1}, {65537, 2}},
        {{1, 1}, {255, 3}, {256, 1}},
        {{3, 1},
         {65535, 1},
         {65536, 2},
         {(mpz_class(1) << 127) - 1, 2},
         (std::pair<mpz_class, unsigned>{(mpz_class(1) << 128) - 1, 1})},
    };
    std::mt19937_64 rng(14);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::pair<mpz_class, unsigned>> list;
        mpz_class f = rng() % 300;
        const int n = static_cast<int>(rng() % 10);
        for (int i = 0; i < n; ++i) {
            f += 1 + (mpz_class(1) << static_cast<int>(rng() % 20 == 0 ? rng() % 100 : rng() % 10));
            if (f >= (mpz_class(1) << 128)) break;
            list.emplace_back(f, static_cast<unsigned>(rng() % 4 == 0 ? rng() % 3 : 1));
        }
        lists.push_back(list);
    }
    for (const auto& list : lists) {
        std::vector<decimal_wide> factors;
        std::vector<std::uint16_t> exponents;
        for (const auto& [factor, e] : list) {
            factors.push_back(to_wide(factor));
            exponents.push_back(static_cast<std::uint16_t>(e));
        }
        record_buffer from_slots, from_wide;
        ASSERT_TRUE(collect_difficult(make_list(list), from_slots));
        collect_difficult_wide(factors.data(), exponents.data(), static_cast<int>(factors.size()), from_wide);
        ASSERT_EQ(words_of(from_wide), words_of(from_slots)) << list.size();
    }
}

// The bytes handed to the file in one piece are those written word by word.
TEST(RecordsAsBytes, TheFileBytes)
{
    record_buffer records;
    ASSERT_TRUE(collect_difficult(make_list({{2, 2}, {3, 1}, {257, 2}, {4294967311u, 1}}), records));
    stamp_term_index(2, records);
    char bytes[record_bytes_capacity];
    const int n = records_as_bytes(records, bytes);
    EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(n)), bytes_of({0x21, 0x00, 0x01, 0x01}));
    records.count = 0;
    EXPECT_EQ(records_as_bytes(records, bytes), 0);
}
