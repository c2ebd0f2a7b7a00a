#include "formats/alq_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/tal/gmp_reference.h"

using namespace platform;
using namespace numbers;
using namespace formats;

namespace {

class AlqReader : public ::testing::Test {
protected:
    AlqReader()
    {
        static std::mt19937_64 names{std::random_device{}()};
        path =
            (std::filesystem::temp_directory_path() / ("alq-reader-test-" + std::to_string(names()) + ".alq")).string();
    }
    ~AlqReader() override { std::remove(path.c_str()); }

    void write_bytes(const std::vector<unsigned char>& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void write_words(const std::vector<std::uint16_t>& words)
    {
        std::vector<unsigned char> bytes;
        for (std::uint16_t w : words) {
            bytes.push_back(static_cast<unsigned char>(w & 0xFF));
            bytes.push_back(static_cast<unsigned char>(w >> 8));
        }
        write_bytes(bytes);
    }

    // The stored factors of each term 0 .. last, as decimal text "a b" ("-"
    // for none), and whether the file counted as exhausted after the term.
    std::vector<std::string> read_terms(alq_reader& reader, std::uint32_t last, std::vector<bool>* exhausted = nullptr)
    {
        std::vector<std::string> terms;
        stored_factors found;
        for (std::uint32_t i = 0; i <= last; ++i) {
            EXPECT_EQ(reader.collect_term(i, found), term_records::collected);
            std::string s;
            for (int k = 0; k < found.count; ++k) {
                if (k > 0) s += ' ';
                s += gmp_reference::to_mpz(found.factor[k]).get_str();
            }
            terms.push_back(s.empty() ? "-" : s);
            if (exhausted != nullptr) exhausted->push_back(reader.exhausted());
        }
        return terms;
    }

    std::string path;
};

TEST_F(AlqReader, WorkedExample)
{
    // Term 2 stores 257; term 3 stores 65539 and 4294967311 (exponent 2).
    write_bytes(
        {0x21, 0x00, 0x01, 0x01, 0x32, 0x00, 0x03, 0x00, 0x01, 0x00, 0x33, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x01, 0x00});
    alq_reader reader(path);
    EXPECT_FALSE(reader.exhausted());
    std::vector<bool> exhausted;
    const std::vector<std::string> expected = {"-", "-", "257", "65539 4294967311", "-"};
    EXPECT_EQ(read_terms(reader, 4, &exhausted), expected);
    EXPECT_EQ(exhausted, (std::vector<bool>{false, false, false, true, true}));
    reader.close();
}

TEST_F(AlqReader, EmptyFileIsExhaustedAtOnce)
{
    write_bytes({});
    alq_reader reader(path);
    EXPECT_TRUE(reader.exhausted());
    EXPECT_EQ(read_terms(reader, 2), (std::vector<std::string>{"-", "-", "-"}));
}

TEST_F(AlqReader, IndexWrapsAtTwelveBits)
{
    // Term 4100 is stored as index 4 (head word 0x0041).
    // Preceded by a record of term 5, it reaches term 4100.
    write_words({0x0051, 7919, 0x0041, 1009});
    {
        alq_reader reader(path);
        const std::vector<std::string> terms = read_terms(reader, 4100);
        for (std::uint32_t i = 0; i <= 4100; ++i) {
            const std::string expected = i == 5 ? "7919" : i == 4100 ? "1009" : "-";
            ASSERT_EQ(terms[i], expected) << "term " << i;
        }
    }
    // Alone, it is taken by term 4.
    write_words({0x0041, 1009});
    {
        alq_reader reader(path);
        const std::vector<std::string> terms = read_terms(reader, 4100);
        for (std::uint32_t i = 0; i <= 4100; ++i) ASSERT_EQ(terms[i], i == 4 ? "1009" : "-") << "term " << i;
    }
}

TEST_F(AlqReader, PendingRecordBlocksLaterOnes)
{
    // Term 7, then a record numbered 3 and one numbered 9: the 3 waits for
    // term 4099 and holds back the 9, which then reaches term 4105.
    write_words({0x0071, 263, 0x0031, 269, 0x0091, 271});
    alq_reader reader(path);
    const std::vector<std::string> terms = read_terms(reader, 4200);
    for (std::uint32_t i = 0; i <= 4200; ++i) {
        const std::string expected = i == 7 ? "263" : i == 4099 ? "269" : i == 4105 ? "271" : "-";
        ASSERT_EQ(terms[i], expected) << "term " << i;
    }
    EXPECT_TRUE(reader.exhausted());
}

TEST_F(AlqReader, TooManyRecordsForOneTerm)
{
    std::vector<std::uint16_t> words;
    for (int k = 0; k < factor_list_capacity + 1; ++k) {
        words.push_back(0x0011);
        words.push_back(static_cast<std::uint16_t>(300 + k));
    }
    write_words(words);
    alq_reader reader(path);
    stored_factors found;
    EXPECT_EQ(reader.collect_term(0, found), term_records::collected);
    EXPECT_EQ(reader.collect_term(1, found), term_records::too_many);
    EXPECT_EQ(found.count, factor_list_capacity);
    EXPECT_EQ(found.factor[factor_list_capacity - 1].words[1], 300 + factor_list_capacity - 1);
}

TEST_F(AlqReader, DamagedRecordsGiveNormalNumbers)
{
    // 3 limbs of which the top two are zero, then an extended record of 16
    // limbs of which the top fifteen are.
    std::vector<std::uint16_t> words = {0x0003, 0x0101, 0x0000, 0x0000, 0x0000, 16, 0x0107};
    words.resize(words.size() + 15, 0);
    write_words(words);
    alq_reader reader(path);
    stored_factors found;
    ASSERT_EQ(reader.collect_term(0, found), term_records::collected);
    ASSERT_EQ(found.count, 2);
    EXPECT_TRUE(gmp_reference::is_normal(found.factor[0], short_tal_capacity));
    EXPECT_TRUE(tal_is_small(found.factor[0], 257));
    EXPECT_TRUE(gmp_reference::is_normal(found.factor[1], short_tal_capacity));
    EXPECT_TRUE(tal_is_small(found.factor[1], 263));
    EXPECT_TRUE(reader.exhausted());
}

TEST_F(AlqReader, FifteenLimbFactor)
{
    std::vector<std::uint16_t> words = {0x002F};
    for (int k = 0; k < 15; ++k) words.push_back(static_cast<std::uint16_t>(k == 14 ? 0x8000 : 0xFFFF));
    write_words(words);
    alq_reader reader(path);
    stored_factors found;
    ASSERT_EQ(reader.collect_term(0, found), term_records::collected);
    ASSERT_EQ(reader.collect_term(1, found), term_records::collected);
    EXPECT_EQ(found.count, 0);
    ASSERT_EQ(reader.collect_term(2, found), term_records::collected);
    ASSERT_EQ(found.count, 1);
    const mpz_class expected = (mpz_class(1) << 239) + (mpz_class(1) << 224) - 1;
    EXPECT_EQ(gmp_reference::to_mpz(found.factor[0]).get_str(), expected.get_str());
}

// The limbs of `value` as words, least significant first.
std::vector<std::uint16_t> limbs_of(const mpz_class& value)
{
    std::vector<std::uint16_t> limbs;
    for (mpz_class v = value; v != 0; v >>= 16)
        limbs.push_back(static_cast<std::uint16_t>(mpz_class(v & 0xFFFF).get_ui()));
    return limbs;
}

// An extended record: head word with limb count 0, the count, the limbs.
std::vector<std::uint16_t> extended_record(std::uint32_t term, const mpz_class& value)
{
    const std::vector<std::uint16_t> limbs = limbs_of(value);
    std::vector<std::uint16_t> words = {static_cast<std::uint16_t>((term & 0xFFF) << 4),
                                        static_cast<std::uint16_t>(limbs.size())};
    words.insert(words.end(), limbs.begin(), limbs.end());
    return words;
}

// Ordinary and extended records side by side: the smallest and the largest
// extended counts, an extended record between two ordinary ones of the same
// term, and one of a term beyond 4095 (behind a record of term 7, so that it
// waits for term 4100).
TEST_F(AlqReader, ExtendedRecords)
{
    const mpz_class sixteen = (mpz_class(1) << 240) + 7;                         // 16 limbs
    const mpz_class thirty_two = (mpz_class(1) << 512) - 1;                      // 32 full limbs
    const mpz_class twenty = (mpz_class(0xBEEF) << 304) + (mpz_class(1) << 16);  // 20 limbs, zero limbs inside
    std::vector<std::uint16_t> words = {0x0011, 1009};
    for (const auto& part :
         {extended_record(1, sixteen), std::vector<std::uint16_t>{0x0012, 3, 1}, extended_record(2, thirty_two),
          std::vector<std::uint16_t>{0x0071, 263}, extended_record(4100, twenty)})
        words.insert(words.end(), part.begin(), part.end());
    write_words(words);
    alq_reader reader(path);
    std::vector<bool> exhausted;
    const std::vector<std::string> terms = read_terms(reader, 4100, &exhausted);
    EXPECT_EQ(terms[1], "1009 " + sixteen.get_str() + " 65539");
    EXPECT_EQ(terms[2], thirty_two.get_str());
    EXPECT_EQ(terms[7], "263");
    for (std::uint32_t i = 3; i < 4100; ++i) {
        if (i != 7) {
            ASSERT_EQ(terms[i], "-") << "term " << i;
        }
    }
    EXPECT_EQ(terms[4100], twenty.get_str());
    EXPECT_FALSE(exhausted[4099]);
    EXPECT_TRUE(exhausted[4100]);
}

// An extended record whose limb count is out of range is reported with its
// count; the term keeps the factors before it, and no later term gets any.
// One cut off by the end of the file stays a read error.
TEST_F(AlqReader, DamagedExtendedRecords)
{
    struct damaged_case {
        const char* what;
        std::vector<std::uint16_t> tail;  // behind a record of 1009 for term 1
        int exit_code;                    // 0: reported as damaged
        std::uint16_t count;
    };
    std::vector<std::uint16_t> sixteen_limbs_but_one = {0x0010, 16};
    sixteen_limbs_but_one.resize(sixteen_limbs_but_one.size() + 15, 0xFFFF);
    const damaged_case cases[] = {
        {"count 0", {0x0010, 0, 0x0101}, 0, 0},
        {"count 1", {0x0010, 1, 0x0101}, 0, 1},
        {"count 15, which fits the head word", {0x0010, 15, 0x0101}, 0, 15},
        {"count 33, above half a term's slot", {0x0010, 33, 0x0101}, 0, 33},
        {"count 64, a whole slot", {0x0010, 64, 0x0101}, 0, 64},
        {"count 65535", {0x0010, 0xFFFF, 0x0101}, 0, 0xFFFF},
        {"a bad count as the last word", {0x0010, 40}, 0, 40},
        {"cut off after the head word", {0x0010}, 100, 0},
        {"cut off after the count", {0x0010, 16}, 100, 0},
        {"cut off inside the limbs", sixteen_limbs_but_one, 100, 0},
    };
    for (const damaged_case& c : cases) {
        std::vector<std::uint16_t> words = {0x0011, 1009};
        words.insert(words.end(), c.tail.begin(), c.tail.end());
        write_words(words);
        if (c.exit_code != 0) {
            EXPECT_EXIT(
                {
                    alq_reader reader(path);
                    stored_factors found;
                    reader.collect_term(0, found);
                    reader.collect_term(1, found);
                },
                ::testing::ExitedWithCode(c.exit_code), "")
                << c.what;
            continue;
        }
        alq_reader reader(path);
        stored_factors found;
        ASSERT_EQ(reader.collect_term(0, found), term_records::collected) << c.what;
        ASSERT_EQ(reader.collect_term(1, found), term_records::damaged) << c.what;
        EXPECT_EQ(reader.damaged_count(), c.count) << c.what;
        ASSERT_EQ(found.count, 1) << c.what;
        EXPECT_TRUE(tal_is_small(found.factor[0], 1009)) << c.what;
        EXPECT_TRUE(reader.exhausted()) << c.what;
        EXPECT_EQ(reader.collect_term(2, found), term_records::collected) << c.what;
        EXPECT_EQ(found.count, 0) << c.what;
    }
}

TEST_F(AlqReader, ReadPastTheEndIsReadError)
{
    // A record of 2 limbs cut after one limb.
    write_words({0x0002, 0x0101});
    EXPECT_EXIT(
        {
            alq_reader reader(path);
            stored_factors found;
            reader.collect_term(0, found);
        },
        ::testing::ExitedWithCode(100), "");
    // An odd length inside a record: a head word and one byte of its limb.
    write_bytes({0x01, 0x00, 0x01});
    EXPECT_EXIT(
        {
            alq_reader reader(path);
            stored_factors found;
            reader.collect_term(0, found);
        },
        ::testing::ExitedWithCode(100), "");
    // A file that ends right behind a head word: its record is cut off.
    write_words({0x0011, 7919, 0x0021});
    EXPECT_EXIT(
        {
            alq_reader reader(path);
            stored_factors found;
            for (std::uint32_t i = 0; i < 3; ++i) reader.collect_term(i, found);
        },
        ::testing::ExitedWithCode(100), "");
}

}  // namespace
