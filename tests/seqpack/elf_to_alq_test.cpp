// Converting .elf files: the records stored, the messages and the display.

#include "seqpack/elf_to_alq.h"

#include <gmpxx.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "seqpack/index_display.h"
#include "tal/channels.h"
#include "tal/factor_list.h"
#include "tal/tal.h"
#include "tests/platform/scratch_directory.h"

using namespace platform;
using namespace numbers;
using namespace seqpack;

namespace {

struct conversion_result {
    std::string screen;
    std::vector<std::uint16_t> words;
    std::uint64_t not_stored = 0;  // the lines left out, as elf_to_alq counts them
};

// Runs one conversion as the program does (the display line begun and ended
// around it) and returns what the screen showed and what the .alq holds.
class ElfToAlq : public testing::Test {
protected:
    void SetUp() override
    {
        channels[0] = &text_writer::screen();
        channel_count = 1;
    }

    // Each conversion is the first of its sequence unless `keep_old_alq`:
    // what becomes of an old .alq's records is tested in
    // keep_old_records_test.
    conversion_result convert(const std::string& elf_bytes, bool keep_old_alq = false,
                              alq_listing listing = alq_listing::unknown)
    {
        if (!keep_old_alq) std::filesystem::remove(dir.path("t.alq"));
        dir.write("t.elf", elf_bytes);
        index_display display(text_writer::screen(), false);
        testing::internal::CaptureStdout();
        display.begin("t");
        const std::uint64_t not_stored = elf_to_alq(dir.path("t.elf"), dir.path("t.alq"), display, listing);
        display.end();
        text_writer::screen().flush();
        conversion_result result{testing::internal::GetCapturedStdout(), {}, not_stored};
        std::string alq = dir.read("t.alq");
        for (std::size_t i = 0; i + 1 < alq.size(); i += 2)
            result.words.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(alq[i]) |
                                                              static_cast<unsigned char>(alq[i + 1]) << 8));
        EXPECT_EQ(alq.size() % 2, 0u);
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"t.alq", "t.elf"})) << "no temporary stays behind";
        return result;
    }

    scratch_directory dir;
};

constexpr const char* wrong = "   ***  Wrong factorization  --  nothing stored.\n";

struct conversion_case {
    const char* what;
    std::string elf;
    std::vector<std::uint16_t> words;
    std::string screen;
    std::uint64_t not_stored = 0;
};

// A line of 562 characters, 2 * 3 * ... * 59 * q * p^2 (q < p) with blanks
// in between, whose difficult factors lie where the old 255-character pieces
// cut or dropped them: q across columns 255/256, p beyond column 510. Both
// are stored.
std::vector<std::uint16_t> limbs_of(mpz_class v)
{
    std::vector<std::uint16_t> limbs;
    for (; v > 0; v >>= 16) limbs.push_back(static_cast<std::uint16_t>(mpz_class(v & 0xFFFF).get_ui()));
    return limbs;
}

std::string long_line(std::vector<std::uint16_t>& records)
{
    mpz_class p, q;
    mpz_nextprime(p.get_mpz_t(), mpz_class("1000000000000000000000000000000000000000").get_mpz_t());
    mpz_nextprime(q.get_mpz_t(), mpz_class("10000000000000000000000000000000000").get_mpz_t());
    mpz_class term = p * p * q;
    std::string factors;
    for (int prime : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59}) {
        term *= prime;
        factors += std::to_string(prime) + " * ";
    }
    std::string line = " 1 .     " + term.get_str() + " = " + factors;
    line += std::string(240 - line.size(), ' ') + q.get_str() + " * ";
    line += std::string(520 - line.size(), ' ') + p.get_str() + "^2";
    records.clear();
    for (const mpz_class& f : {q, p}) {
        std::vector<std::uint16_t> limbs = limbs_of(f);
        records.push_back(static_cast<std::uint16_t>(0x0010 | limbs.size()));
        records.insert(records.end(), limbs.begin(), limbs.end());
    }
    return line;
}

std::vector<std::uint16_t> long_line_records()
{
    std::vector<std::uint16_t> records;
    long_line(records);
    return records;
}

std::string long_line_file()
{
    std::vector<std::uint16_t> unused;
    return " 0 .     1 = 1\r\n" + long_line(unused) + "\r\n";
}

// The first number beyond a term or factor slot, and the largest in one.
const mpz_class two_1024 = mpz_class(1) << short_tal_bits;
const std::string beyond_slot = two_1024.get_str();
const std::string largest_in_slot = mpz_class(two_1024 - 1).get_str();

mpz_class next_prime(const mpz_class& from)
{
    mpz_class p;
    mpz_nextprime(p.get_mpz_t(), from.get_mpz_t());
    return p;
}

// A term of about 1000 bits, p^2 q, whose difficult factor p (13 limbs) is
// stored; q, the largest, is not.
const mpz_class wide_p = next_prime(mpz_class(1) << 200);
const mpz_class wide_q = next_prime(mpz_class(1) << 600);

std::vector<std::uint16_t> wide_term_records()
{
    std::vector<std::uint16_t> words = limbs_of(wide_p);
    words.insert(words.begin(), static_cast<std::uint16_t>(0x0010 | words.size()));
    return words;
}

// The last line of a download from a factor database: index, term and the
// factors known so far; the cofactor, here the product of two primes, is
// left out.
std::string partial_line(int index, const mpz_class& cofactor)
{
    const mpz_class term = 2 * 3 * 7 * 3187 * cofactor;
    return " " + std::to_string(index) + " .     " + term.get_str() + " = 2 * 3 * 7 * 3187\r\n";
}

const mpz_class small_cofactor = mpz_class(1000003) * 1000033;
const mpz_class wide_cofactor = next_prime(mpz_class(1) << 900) * next_prime(mpz_class(1) << 100);

std::string ones(int count)
{
    std::string s = "1";
    for (int i = 1; i < count; ++i) s += " * 1";
    return s;
}

std::vector<conversion_case> conversion_cases()
{
    return {
        {"the worked example: term 0 stores nothing, term 2 stores 257, term 3 65539 and 4294967311",
         " 0 .     3630 = 2 * 3 * 5 * 11^2\r\n"
         " 1 .     6 = 2 * 3\r\n"
         " 2 .     3404139551090868 = 2^2 * 3 * 257^2 * 4294967311\r\n"
         " 3 .     2417962336582972332967238 = 2 * 65539 * 4294967311^2\r\n",
         {0x0021, 0x0101, 0x0032, 0x0003, 0x0001, 0x0033, 0x000F, 0x0000, 0x0001},
         "t : 3  \n"},
        {"an empty file", "", {}, "t : \n"},
        {"LF line ends and no final line end",
         " 0 .     49885969 = 7^2 * 1009^2\n 1 .     6054 = 2 * 3 * 1009",
         {0x0001, 1009},
         "t : 1  \n"},
        {"a closing line without factorization, last in the file, is no fault",
         " 0 .     1064 = 2^3 * 7 * 19\r\n 1 .     1336 = 2^3 * 167\r\n 2 .     1184\r\n",
         {},
         "t : 2  \n"},
        {"a closing line of 1 passes", " 0 .     7 = 7\r\n 1 .     1\r\n", {}, "t : 1  \n"},
        {"an empty line, the whole file of 0", "\r\n", {}, "t : 0  \n\n" + std::string(wrong)},
        {"3 ^2 gives a factor 2, 3^ 2 the exponent 2",
         " 0 .     9 = 3 ^2\r\n 1 .     9 = 3^ 2\r\n",
         {},
         "t : 0  \n3 * 2\n" + std::string(wrong) + "t : 1  \n",
         1},
        {"a trailing caret gives the exponent 0",
         " 0 .     1009 = 1009^\r\n 1 .     4 = 2^2\r\n",
         {},
         "t : 0  \n1009^0\n" + std::string(wrong) + "t : 1  \n",
         1},
        {"a factor of exponent 0 is no factor of the term and is not stored",
         " 0 .     2 = 2 * 1009^0\r\n 1 .     2018 = 2 * 1009 * 2000003^\r\n",
         {},
         "t : 1  \n"},
        {"a term 0 has no factorization, even with a factor 0",
         " 0 .     0 = 0 * 257^2 * 263\r\n",
         {},
         "t : 0  \n0 * 257^2 * 263\n" + std::string(wrong)},
        {"the list of a failed line is shown as read",
         " 0 .     30 = 5 * 3 * 2 * 1\r\n 1 .     31 = 5 * 3 * 2 * 1\r\n 2 .     1 = 1\r\n",
         {},
         "t : 1  \n5 * 3 * 2 * 1\n" + std::string(wrong) + "t : 2  \n",
         1},
        {"duplicates are merged: 1009 * 1009 stores 1009",
         " 0 .     1018081 = 1009 * 1009\r\n",
         {0x0001, 1009},
         "t : 0  \n"},
        {"the largest factor squared is stored, alone it is not",
         " 0 .     49885969 = 7^2 * 1009^2\r\n 1 .     6054 = 2 * 3 * 1009\r\n",
         {0x0001, 1009},
         "t : 1  \n"},
        {"a long line: the factor across column 255 is read whole", long_line_file(), long_line_records(), "t : 1  \n"},
        {"a first index of 5: offsets count from it",
         " 5 .     1018081 = 1009^2\r\n 6 .     66049 = 257^2\r\n",
         {0x0001, 1009, 0x0011, 257},
         "t : 1  \n"},
        {"an index below the first: the offset wraps, the records cannot be placed",
         " 5 .     1018081 = 1009^2\r\n 3 .     66049 = 257^2\r\n 6 .     66049 = 257^2\r\n",
         {0x0001, 1009},
         "t : 65534  \n"
         "   *** E R R O R   aliquot index out of order  --  no further factors stored.\n"
         "t : 1  \n",
         2},
        {"the same index twice",
         " 1 .     66049 = 257^2\r\n 1 .     66049 = 257^2\r\n",
         {0x0001, 257},
         "t : 0  \n   *** E R R O R   aliquot index out of order  --  no further factors stored.\n",
         1},
        {"records 4095 terms apart still reach their terms",
         " 0 .     66049 = 257^2\r\n 4095 .  66049 = 257^2\r\n",
         {0x0001, 257, 0xFFF1, 257},
         "t : 4095  \n"},
        {"records 4096 terms apart cannot be told from the same term",
         " 0 .     66049 = 257^2\r\n 4096 .  66049 = 257^2\r\n 4097 .  66049 = 257^2\r\n",
         {0x0001, 257},
         "t : 4096  \n   *** E R R O R   gap of 4096 or more terms  --  no further factors stored.\nt : 4097  \n",
         2},
        {"a first record at 4096 or beyond; a later line without records loses nothing",
         " 0 .     6 = 2 * 3\r\n 4096 .  66049 = 257^2\r\n 4097 .  6 = 2 * 3\r\n",
         {},
         "t : 4096  \n   *** E R R O R   gap of 4096 or more terms  --  no further factors stored.\nt : 4097  \n",
         1},
        {"an index too big takes the offset behind the previous line",
         " 0 .     66049 = 257^2\r\n 65536 . 1018081 = 1009^2\r\n 2 .     6 = 2 * 3\r\n",
         {0x0001, 257, 0x0011, 1009},
         "t : 0  \n   *** E R R O R   aliquot index too big.\nt : 2  \n"},
        {"an index too big on the first line",
         " 99999 . 66049 = 257^2\r\n 7 .     1018081 = 1009^2\r\n",
         {0x0001, 257, 0x0011, 1009},
         "t : \n   *** E R R O R   aliquot index too big.\nt : 1  \n"},
        {"an exponent too big counts 1 and the line goes on to the check",
         " 0 .     6 = 2^65536 * 3\r\n 1 .     6 = 2^65536 * 3^65537 * 1\r\n",
         {},
         "t : 0  \n   *** E R R O R   aliquot exponent too big.\n"
         "t : 1  \n   *** E R R O R   aliquot exponent too big.\n   *** E R R O R   aliquot exponent too big.\n"},
        {"a term beyond the slot",
         " 0 .     " + beyond_slot + " = 2^1024\r\n 1 .     4 = 2^2\r\n",
         {},
         "t : 0  \n   *** E R R O R   aliquot term too big  --  nothing stored.\nt : 1  \n",
         1},
        {"a factor beyond the slot",
         " 0 .     2 = " + beyond_slot + "\r\n",
         {},
         "t : 0  \n   *** E R R O R   aliquot factor too big  --  nothing stored.\n",
         1},
        {"the largest term and factor of a slot are read and checked",
         " 0 .     " + largest_in_slot + " = 3 * 5\r\n 1 .     2 = " + largest_in_slot + "\r\n 2 .     1 = 1\r\n",
         {},
         "t : 0  \n3 * 5\n" + std::string(wrong) + "t : 1  \n" + largest_in_slot + "\n" + std::string(wrong) +
             "t : 2  \n",
         2},
        {"a term of 1000 bits stores its difficult factor",
         " 0 .     66049 = 257^2\r\n 1 .     " + mpz_class(wide_p * wide_p * wide_q).get_str() + " = " +
             wide_p.get_str() + "^2 * " + wide_q.get_str() + "\r\n",
         [] {
             std::vector<std::uint16_t> words{0x0001, 257};
             std::vector<std::uint16_t> wide = wide_term_records();
             words.insert(words.end(), wide.begin(), wide.end());
             return words;
         }(),
         "t : 1  \n"},
        {"a term too big on a closing line is reported, but nothing of it is lost",
         " 0 .     6 = 2 * 3\r\n 1 .     " + beyond_slot + "\r\n",
         {},
         "t : 1  \n   *** E R R O R   aliquot term too big  --  nothing stored.\n"},
        {"more factors than the list holds",
         " 0 .     1 = " + ones(factor_list_capacity + 1) + "\r\n",
         {},
         "t : 0  \n   *** E R R O R   too many factors  --  nothing stored.\n",
         1},
        {"a full list is checked", " 0 .     1 = " + ones(factor_list_capacity) + "\r\n", {}, "t : 0  \n"},
        {"a product beyond a full tal",
         " 0 .     6 = 2 * 3 * 2^2048\r\n",
         {},
         "t : 0  \n2 * 3 * 2^2048\n   *** E R R O R   product of the factors too big  --  nothing stored.\n",
         1},
        {"a term 0 has no factorization, however big its factors",
         " 0 .     0 = 0 * " + mpz_class((mpz_class(1) << 240) + 1).get_str() + "^2\r\n",
         {},
         "t : 0  \n0 * " + mpz_class((mpz_class(1) << 240) + 1).get_str() + "^2\n" + std::string(wrong)},
        {"100000-digit numbers are refused by their length",
         " 0 .     " + std::string(100000, '7') + " = 7\r\n 1 .     6 = 2 * " + std::string(100000, '3') +
             "\r\n 2 .     6 = 2^" + std::string(100000, '1') + " * 3\r\n 3 .     66049 = 257^2\r\n",
         {0x0031, 257},
         "t : 0  \n   *** E R R O R   aliquot term too big  --  nothing stored.\n"
         "t : 1  \n   *** E R R O R   aliquot factor too big  --  nothing stored.\n"
         "t : 2  \n   *** E R R O R   aliquot exponent too big.\nt : 3  \n",
         2},

        // Downloads: the last line may list only part of its term's factors,
        // or none. It stores nothing and is no fault; anywhere else such a
        // line is a wrong factorization.
        {"a download: the last line lists part of the factors",
         " 0 .     66049 = 257^2\r\n" + partial_line(1, small_cofactor),
         {0x0001, 257},
         "t : 1  \n"},
        {"a download: a partial last line of 300 digits",
         " 0 .     66049 = 257^2\r\n" + partial_line(1, wide_cofactor),
         {0x0001, 257},
         "t : 1  \n"},
        {"a download: the last line has index and term and '='",
         " 0 .     66049 = 257^2\r\n 1 .     1733 =\r\n",
         {0x0001, 257},
         "t : 1  \n"},
        {"a download: the last line has index and term, without a line end",
         " 0 .     66049 = 257^2\r\n 1 .     1733",
         {0x0001, 257},
         "t : 1  \n"},
        {"a partial line that is not the last is wrong",
         partial_line(0, small_cofactor) + " 1 .     66049 = 257^2\r\n",
         {0x0011, 257},
         "t : 0  \n2 * 3 * 7 * 3187\n" + std::string(wrong) + "t : 1  \n",
         1},
        {"a line with index and term that is not the last is wrong, but holds no factor",
         " 0 .     1733 =\r\n 1 .     66049 = 257^2\r\n",
         {0x0011, 257},
         "t : 0  \n\n" + std::string(wrong) + "t : 1  \n"},
        {"a partial line held back, then an index too big",
         partial_line(0, small_cofactor) + " 65536 . 6 = 2 * 3\r\n",
         {},
         "t : 0  \n2 * 3 * 7 * 3187\n" + std::string(wrong) + "   *** E R R O R   aliquot index too big.\nt : 1  \n",
         1},
        {"a last line whose factors do not divide the term is wrong, but not counted",
         " 0 .     66049 = 257^2\r\n 1 .     31 = 2 * 3 * 5\r\n",
         {0x0001, 257},
         "t : 1  \n2 * 3 * 5\n" + std::string(wrong)},
        {"the same line before another one is counted",
         " 0 .     66049 = 257^2\r\n 1 .     31 = 2 * 3 * 5\r\n 2 .     1 = 1\r\n",
         {0x0001, 257},
         "t : 1  \n2 * 3 * 5\n" + std::string(wrong) + "t : 2  \n",
         1},
        {"a last line whose product is a multiple of the term is wrong, but not counted",
         " 0 .     66049 = 257^2\r\n 1 .     6 = 2 * 3 * 2\r\n",
         {0x0001, 257},
         "t : 1  \n2 * 3 * 2\n" + std::string(wrong)},
    };
}

TEST_F(ElfToAlq, Cases)
{
    for (const conversion_case& c : conversion_cases()) {
        conversion_result r = convert(c.elf);
        EXPECT_EQ(r.screen, c.screen) << c.what;
        EXPECT_EQ(r.words, c.words) << c.what;
        EXPECT_EQ(r.not_stored, c.not_stored) << c.what;
    }
}

// An old .alq whose records all belong to the terms of the .elf is replaced
// by the new one.
TEST_F(ElfToAlq, ReplacesTheOldAlq)
{
    dir.write("t.alq", std::string("\x01\x00\xF1\x03\x11\x00\x01\x01", 8));
    conversion_result r = convert(" 0 .     66049 = 257^2\r\n 1 .     6 = 2 * 3\r\n", true);
    EXPECT_EQ(r.words, (std::vector<std::uint16_t>{0x0001, 257}));
    EXPECT_EQ(r.screen, "t : 1  \n");
}

// An old .alq with the very bytes of the new one is left as it is (the same
// file, not rewritten); one that differs is replaced.
TEST_F(ElfToAlq, UnchangedAlqStays)
{
    const std::string elf = " 0 .     66049 = 257^2\r\n 1 .     6 = 2 * 3\r\n";
    const std::string same("\x01\x00\x01\x01", 4);
    struct stat before {
    }, after{};
    dir.write("t.alq", same);
    ASSERT_EQ(::stat(dir.path("t.alq").c_str(), &before), 0);
    EXPECT_EQ(convert(elf, true).words, (std::vector<std::uint16_t>{0x0001, 257}));
    ASSERT_EQ(::stat(dir.path("t.alq").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);

    dir.write("t.alq", same + std::string(1, '\0'));  // a stray byte: damaged, nothing lost
    ASSERT_EQ(::stat(dir.path("t.alq").c_str(), &before), 0);
    conversion_result r = convert(elf, true);
    EXPECT_EQ(r.words, (std::vector<std::uint16_t>{0x0001, 257}));
    EXPECT_EQ(dir.read("t.alq"), same);
    EXPECT_EQ(r.screen, "t : 1  \n");
}

// The directory listing is only a guess: a file listed but gone, or there
// but not listed, gives the same result as a right guess.
TEST_F(ElfToAlq, ListingIsOnlyAGuess)
{
    const std::string elf = " 0 .     66049 = 257^2\r\n 1 .     6 = 2 * 3\r\n";
    for (alq_listing listing : {alq_listing::unknown, alq_listing::listed, alq_listing::not_listed}) {
        for (bool old_there : {false, true}) {
            if (old_there) dir.write("t.alq", std::string("\x01\x00\x03\x01", 4));
            conversion_result r = convert(elf, old_there, listing);
            const std::string what = "listing " + std::to_string(static_cast<int>(listing)) +
                                     (old_there ? ", old file there" : ", no old file");
            EXPECT_EQ(r.screen, "t : 1  \n") << what;
            EXPECT_EQ(r.words, (std::vector<std::uint16_t>{0x0001, 257})) << what;
        }
    }
}

// Binary bytes, lines without line ends, megabyte lines and digit runs: the
// conversion ends with messages and a well-formed .alq.
TEST_F(ElfToAlq, GarbageGivesMessagesNoCrash)
{
    std::mt19937 engine(9001);
    std::vector<std::pair<std::string, std::string>> inputs;
    std::string binary(1 << 16, '\0');
    for (char& c : binary) c = static_cast<char>(engine());
    inputs.emplace_back("64 KiB of random bytes", binary);
    inputs.emplace_back("a megabyte digit run, no line end", std::string(1 << 20, '9'));
    inputs.emplace_back(
        "a megabyte line of factors", " 0 .     8 = " + [] {
            std::string s;
            while (s.size() < (1u << 20)) s += "2^3 * ";
            return s;
        }());
    inputs.emplace_back("a megabyte run inside a valid-looking line", " 0 .     6 = 2 * 3^" +
                                                                          std::string(1 << 20, '7') + "\r\n 1 .     " +
                                                                          std::string(1 << 20, '5') + " = 5\r\n");
    std::string lines;
    for (int i = 0; i < 20000; ++i) lines += "\r\n";
    inputs.emplace_back("20000 empty lines", lines);
    for (const auto& [what, bytes] : inputs) {
        conversion_result r = convert(bytes);
        EXPECT_FALSE(r.screen.empty()) << what;
        EXPECT_EQ(r.screen.back(), '\n') << what;
    }
}

// A line whose records were stored is never stored twice, however the lines
// of a file are shuffled: the records that reach the .alq always ascend.
TEST_F(ElfToAlq, StoredRecordsAscendWhateverTheLineOrder)
{
    std::mt19937 engine(77);
    for (int round = 0; round < 40; ++round) {
        std::string elf;
        int n = std::uniform_int_distribution<int>(1, 30)(engine);
        for (int i = 0; i < n; ++i) {
            // Below 4096 every stored position is its own stamp.
            int index = std::uniform_int_distribution<int>(0, 4095)(engine);
            elf += ' ';
            elf += std::to_string(index);
            elf += " .     66049 = 257^2\r\n";
        }
        conversion_result r = convert(elf);
        ASSERT_EQ(r.words.size() % 2, 0u) << elf;
        std::uint16_t previous = 0;
        for (std::size_t i = 0; i < r.words.size(); i += 2) {
            ASSERT_EQ(r.words[i + 1], 257) << elf;
            std::uint16_t index = r.words[i] >> 4;
            ASSERT_TRUE(i == 0 || index > previous) << elf;
            previous = index;
        }
    }
}

// The usual line is read straight into 128-bit values, any other the long
// way through number slots. A file whose lines list their factors in
// descending order, every line then read the long way, gives the very .alq
// and screen of the same file with the factors ascending: terms and factors
// from 1 digit to beyond 2^128, exponents, and lines with messages among them.
TEST_F(ElfToAlq, UsualLinesReadLikeAnyOther)
{
    std::mt19937_64 engine(1414);
    for (int round = 0; round < 30; ++round) {
        std::string ascending, descending;
        const int n = 1 + static_cast<int>(engine() % 200);
        for (int i = 0; i < n; ++i) {
            std::vector<std::pair<mpz_class, unsigned>> factors;
            mpz_class f = 1 + engine() % 4;
            const int count = 1 + static_cast<int>(engine() % 7);
            for (int k = 0; k < count; ++k) {
                f += 1 + (mpz_class(1) << static_cast<unsigned>(engine() % (k == count - 1 ? 140 : 40)));
                factors.emplace_back(f, engine() % 4 == 0 ? 1 + engine() % 3 : 1);
            }
            mpz_class term = 1;
            std::vector<std::string> parts;
            for (const auto& [factor, e] : factors) {
                mpz_class power;
                mpz_pow_ui(power.get_mpz_t(), factor.get_mpz_t(), e);
                term *= power;
                std::string part = factor.get_str();
                if (e > 1) {
                    part += '^';
                    part += std::to_string(e);
                }
                parts.push_back(part);
            }
            if (engine() % 25 == 0) term += 2;  // a wrong factorization
            std::string head = " ";
            head += std::to_string(i);
            head += " .     ";
            head += term.get_str();
            head += " = ";
            std::string up = head, down = head;
            for (std::size_t k = 0; k < parts.size(); ++k) {
                if (k > 0) {
                    up += " * ";
                    down += " * ";
                }
                up += parts[k];
                down += parts[parts.size() - 1 - k];
            }
            ascending += up;
            ascending += "\r\n";
            descending += down;
            descending += "\r\n";
        }
        const conversion_result plain = convert(ascending);
        const conversion_result slots = convert(descending);
        EXPECT_EQ(plain.words, slots.words) << ascending;
        EXPECT_EQ(plain.not_stored, slots.not_stored) << ascending;
        // A wrong factorization shows its list as read.
        if (plain.screen.find("Wrong") == std::string::npos) {
            EXPECT_EQ(plain.screen, slots.screen) << ascending;
        }
    }
}

// One line's factors, ascending, as factor and exponent.
using factor_parts = std::vector<std::pair<mpz_class, unsigned>>;

// The text of a line, its factors listed ascending or descending.
std::string elf_line_text(const std::string& index, const mpz_class& term, const factor_parts& factors, bool ascending)
{
    std::string text = " ";
    text += index;
    text += " .     ";
    text += term.get_str();
    text += " = ";
    for (std::size_t k = 0; k < factors.size(); ++k) {
        const auto& [factor, e] = factors[ascending ? k : factors.size() - 1 - k];
        if (k > 0) text += " * ";
        text += factor.get_str();
        if (e > 1) {
            text += '^';
            text += std::to_string(e);
        }
    }
    return text;
}

// A sequence that ends in a cycle repeats its lines but for their indexes.
// Such files, with the cycle now and then broken (another line, a wrong or
// re-spaced one, an index too big, out of turn or out of order), give the
// very .alq and screen of the same file with every factor list descending,
// which is read line by line the long way.
TEST_F(ElfToAlq, CyclesGiveWhatTheirLinesGive)
{
    std::mt19937_64 engine(2803580);
    for (int round = 0; round < 40; ++round) {
        // Cycles from 1 line to beyond the longest one looked for.
        const int period = 1 + static_cast<int>(engine() % 36);
        std::vector<std::pair<mpz_class, factor_parts>> cycle;
        for (int k = 0; k < period; ++k) {
            factor_parts factors;
            mpz_class f = 1 + engine() % 3;
            const int count = 1 + static_cast<int>(engine() % 5);
            mpz_class term = 1;
            for (int j = 0; j < count; ++j) {
                // Mostly usual lines, terms below 2^128, the last factor
                // one that needs a record.
                const bool last = j == count - 1;
                f += 1 + (mpz_class(1) << static_cast<unsigned>(last ? 30 + engine() % 40 : engine() % 16));
                const unsigned e = !last && engine() % 4 == 0 ? 2 : 1;
                factors.emplace_back(f, e);
                mpz_class power;
                mpz_pow_ui(power.get_mpz_t(), f.get_mpz_t(), e);
                term *= power;
            }
            cycle.emplace_back(term, factors);
        }
        std::string ascending, descending;
        const int lines = period * (3 + static_cast<int>(engine() % 5)) + static_cast<int>(engine() % 50);
        int index = 0;
        for (int i = 0; i < lines; ++i, ++index) {
            auto [term, factors] = cycle[static_cast<std::size_t>(i % period)];
            std::string index_text = std::to_string(index);
            switch (engine() % 150) {
                case 0: term += 2; break;                  // a wrong factorization
                case 1: factors.back().first += 2; break;  // another line
                case 2: index_text = "70000"; break;       // an index too big
                case 3:                                    // out of order: no records stored from here on
                    if (round % 4 == 0) index -= 3;
                    break;
                case 4: index += static_cast<int>(engine() % 9); break;  // out of turn
                case 5: index_text = "000" + index_text; break;          // the same index, written otherwise
                default: break;
            }
            if (index < 0) index = 0;
            std::string up = elf_line_text(index_text, term, factors, true);
            std::string down = elf_line_text(index_text, term, factors, false);
            if (engine() % 150 == 0) {
                up += ' ';  // the same line, with a blank more
                down += ' ';
            }
            ascending += up;
            ascending += "\r\n";
            descending += down;
            descending += "\r\n";
        }
        const conversion_result usual = convert(ascending);
        const conversion_result slots = convert(descending);
        EXPECT_EQ(usual.words, slots.words) << ascending;
        EXPECT_EQ(usual.not_stored, slots.not_stored) << ascending;
        if (usual.screen.find("Wrong") == std::string::npos) {
            EXPECT_EQ(usual.screen, slots.screen) << ascending;
        }
    }
}

class IndexDisplay : public testing::Test {
protected:
    std::string run(bool terminal)
    {
        index_display display(text_writer::screen(), terminal);
        testing::internal::CaptureStdout();
        display.begin("564");
        display.show(0);
        display.show(12);
        display.show(3);
        display.message("   *** message");
        display.show(4);
        display.end();
        display.begin("1064");
        display.end();
        display.begin("7");
        display.show(1);
        display.message("   *** last");
        display.end();
        text_writer::screen().flush();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(IndexDisplay, WithoutTerminalWritesOnlyFinalValues)
{
    EXPECT_EQ(run(false), "564 : 3  \n   *** message\n564 : 4  \n1064 : \n7 : 1  \n   *** last\n");
}

TEST_F(IndexDisplay, OnTerminalRedrawsInPlace)
{
    EXPECT_EQ(run(true), "564 : \r564 : 0  \r564 : 12  \r564 : 3  \n   *** message\n\r564 : 4  \n1064 : \n"
                         "7 : \r7 : 1  \n   *** last\n");
}

}  // namespace
