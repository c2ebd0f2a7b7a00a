// Reading .elf lines of up to 60 limbs: the kinds of line, the dialects of
// other writers, and the capacity edges.

#include "seqcheck/wide_elf_line.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/tal/gmp_reference.h"

namespace {

using gmp_reference::operand_source;
using gmp_reference::to_mpz;

// Goes through GMP for the decimal text, so that what the parser has read is compared as a string
// without relying on another conversion of the code under test.
std::string decimal(tal_cref t) { return to_mpz(t).get_str(); }

// The factors as "p^e p^e ...", for comparing whole lists at once.
std::string factors_text(const wide_factor_list& factors)
{
    // Order and repeated factors are kept as the parser delivered them, and the exponent is
    // written even when it is 1. Sorting or merging in the parser would therefore change this
    // text.
    std::string text;
    for (const wide_factor& f : factors) {
        if (!text.empty())
            text += ' ';
        text += decimal(f.factor) + "^" + std::to_string(f.exponent);
    }
    return text;
}

// Gives the first number beyond a capacity of k bits.
std::string power_of_two(int k) { return mpz_class(mpz_class(1) << k).get_str(); }

// What one parsed line should hold. Every field is compared in every case, so a line without a
// term or factors also states that these are empty.
struct line_case {
    std::string text;
    wide_line_kind kind;
    // The index digits without leading zeros: "007" gives "7". Empty when the line has no numbers.
    std::string index;
    // "0" also when the line has no term; the kind is what tells a missing term from a written 0.
    std::string term;
    std::string factors;
};

// The kind follows from what stands behind the index: nothing, a bare term, a term with '=', or a
// term with factors. Blanks, tabs and leading zeros do not change it, so four spellings of 276 =
// 2^2 * 3 * 23 give the same result.
TEST(WideElfLine, KindsOfLineAndDialects)
{
    const line_case cases[] = {
        {"", wide_line_kind::no_numbers, "", "0", ""},
        {" \t  ", wide_line_kind::no_numbers, "", "0", ""},
        {" 5 .", wide_line_kind::index_only, "5", "0", ""},
        {" 2 .     1184", wide_line_kind::closing, "2", "1184", ""},
        {" 3 .     1104 = ", wide_line_kind::unfinished, "3", "1104", ""},
        {"3 . 1104=", wide_line_kind::unfinished, "3", "1104", ""},
        {" 0 .     276 = 2^2 * 3 * 23", wide_line_kind::term, "0", "276", "2^2 3^1 23^1"},
        {"0\t276\t=\t2^2\t*\t3\t*\t23", wide_line_kind::term, "0", "276", "2^2 3^1 23^1"},
        {"  0 .276=2^2*3*23   ", wide_line_kind::term, "0", "276", "2^2 3^1 23^1"},
        {"007 . 0276 = 02^02 * 3 * 023", wide_line_kind::term, "7", "276", "2^2 3^1 23^1"},
        // A blank before the '^' makes the exponent a factor; non-digits
        // behind it are skipped; a '^' at the end gives the exponent 0.
        {"1 . 18 = 3 ^2 * 2", wide_line_kind::term, "1", "18", "3^1 2^1 2^1"},
        {"1 . 18 = 2 * 3^ 2", wide_line_kind::term, "1", "18", "2^1 3^2"},
        {"1 . 1009 = 1009^", wide_line_kind::term, "1", "1009", "1009^0"},
        // Without a '=' the factors still count, as seqpack reads them.
        {"4 . 12 2^2 3", wide_line_kind::term, "4", "12", "2^2 3^1"},
        {" 65536 .  1184", wide_line_kind::closing, "65536", "1184", ""},
    };
    // One object serves all cases, so each parse has to reset every field. The last case, a
    // closing line right after one with two factors, would show a factor list left over.
    wide_elf_line line;
    for (const line_case& c : cases) {
        parse_wide_elf_line(c.text, line);
        EXPECT_EQ(line.kind, c.kind) << '"' << c.text << '"';
        EXPECT_EQ(line.index_text, c.index) << '"' << c.text << '"';
        // Includes 65536, the last index that is still in range.
        EXPECT_FALSE(line.index_too_big) << '"' << c.text << '"';
        EXPECT_EQ(decimal(line.term), c.term) << '"' << c.text << '"';
        EXPECT_EQ(factors_text(line.factors), c.factors) << '"' << c.text << '"';
        EXPECT_EQ(line.problem, wide_line_problem::none) << '"' << c.text << '"';
    }
}

// An index that is too big is flagged on its own and does not spoil the rest of the line.
TEST(WideElfLine, IndexesAboveTheLastClosingIndex)
{
    wide_elf_line line;
    // One above the last allowed index. The kind is still closing.
    parse_wide_elf_line(" 65537 .  1184", line);
    EXPECT_TRUE(line.index_too_big);
    EXPECT_EQ(line.index_text, "65537");
    EXPECT_EQ(line.kind, wide_line_kind::closing);
    // Thirty digits are more than an integer index can hold, so the text is the only full record
    // of it. The leading zeros go, and the factors behind it are still read.
    parse_wide_elf_line("000123456789012345678901234567890 . 6 = 2 * 3", line);
    EXPECT_TRUE(line.index_too_big);
    EXPECT_EQ(line.index_text, "123456789012345678901234567890");
    EXPECT_EQ(factors_text(line.factors), "2^1 3^1");
}

// The number of digits cannot decide whether a value fits: 2^960 - 1 and 2^960 both have 289. The
// first must be read exactly and the second refused.
TEST(WideElfLine, NumbersUpToSixtyLimbsAndBeyond)
{
    const std::string largest = mpz_class(gmp_reference::all_ones(tal_capacity)).get_str();  // 289 digits
    const std::string beyond = power_of_two(tal_capacity * limb_bits);                        // also 289
    ASSERT_EQ(largest.size(), 289u);
    ASSERT_EQ(beyond.size(), 289u);
    wide_elf_line line;

    // The same number as term and as factor takes both reading paths to the full width.
    parse_wide_elf_line("1 . " + largest + " = " + largest, line);
    EXPECT_EQ(line.problem, wide_line_problem::none);
    EXPECT_EQ(decimal(line.term), largest);
    EXPECT_EQ(factors_text(line.factors), largest + "^1");

    struct beyond_case {
        std::string text;
        wide_line_kind kind;
        wide_line_problem problem;
        // Digits of the number that was refused, leading zeros not counted: "000" before 2^960
        // still gives 289. For the exponent 65536 it is 5.
        std::size_t digits;
    };
    // The kind is expected to be right even where a number is refused, so a caller can still tell
    // a closing line from a term line.
    const beyond_case cases[] = {
        {"1 . " + beyond + " = 2^960", wide_line_kind::term, wide_line_problem::term_too_big, 289},
        {"1 . 000" + beyond, wide_line_kind::closing, wide_line_problem::term_too_big, 289},
        {"1 . " + std::string(300, '7') + " = ", wide_line_kind::unfinished, wide_line_problem::term_too_big, 300},
        {"1 . 6 = 2 * " + beyond + " * 3", wide_line_kind::term, wide_line_problem::factor_too_big, 289},
        {"1 . 6 = 2^65536 * 3", wide_line_kind::term, wide_line_problem::exponent_too_big, 5},
    };
    for (const beyond_case& c : cases) {
        parse_wide_elf_line(c.text, line);
        EXPECT_EQ(line.kind, c.kind) << c.text;
        EXPECT_EQ(line.problem, c.problem) << c.text;
        EXPECT_EQ(line.problem_digits, c.digits) << c.text;
    }
    // The largest exponent accepted, one below the refused 65536. The term 6 does not match the
    // product, which is no concern of the parser.
    parse_wide_elf_line("1 . 6 = 2^65535 * 3", line);
    EXPECT_EQ(line.problem, wide_line_problem::none);
    EXPECT_EQ(factors_text(line.factors), "2^65535 3^1");
}

// The capacity is tested on both sides: a list that is exactly full is no problem, one more factor
// is.
TEST(WideElfLine, AtMostNineHundredSixtyFactors)
{
    // This first 2 is the term, not a factor. The line has no '=', so the loop adds exactly
    // wide_factor_list_capacity factors behind it.
    std::string text = "1 . 2";
    for (std::size_t i = 0; i < wide_factor_list_capacity; ++i)
        text += " * 2";
    wide_elf_line line;
    parse_wide_elf_line(text, line);
    EXPECT_EQ(line.problem, wide_line_problem::none);
    EXPECT_EQ(line.factors.size(), wide_factor_list_capacity);
    parse_wide_elf_line(text + " * 2", line);
    EXPECT_EQ(line.problem, wide_line_problem::too_many_factors);
}

// Term and factors are drawn independently and do not multiply to each other, since only the
// reading is tested. The expected text is built along with the line, so the two must be changed
// together.
TEST(WideElfLine, RandomLinesOfEveryWidthReadBack)
{
    // Fixed seed; a failure prints the whole line.
    operand_source source(20240718u);
    // Four ways to set the '*', matching the range 0 to 3 drawn below.
    const std::vector<std::string> separators = {" * ", "*", "\t*\t", "  *  "};
    wide_elf_line line;
    for (int round = 0; round < 200; ++round) {
        mpz_class term = source.random_mpz(source.between(1, tal_capacity));
        std::string text = " ";
        text += std::to_string(round);
        text += " .     ";
        text += term.get_str();
        text += " = ";
        std::string expected;
        int count = source.between(1, 8);
        for (int k = 0; k < count; ++k) {
            mpz_class f = source.random_mpz(source.between(1, tal_capacity));
            int e = source.between(1, 3);
            if (k > 0)
                text += separators[static_cast<std::size_t>(source.between(0, 3))];
            text += f.get_str();
            // An exponent of 1 is left out of the line but written in the expected text, which
            // checks that the parser fills it in.
            if (e != 1) {
                text += '^';
                text += std::to_string(e);
            }
            if (!expected.empty())
                expected += ' ';
            expected += f.get_str() + "^" + std::to_string(e);
        }
        parse_wide_elf_line(text, line);
        // Stops at the first bad line, as the later comparisons mean nothing once the line was
        // refused.
        ASSERT_EQ(line.problem, wide_line_problem::none) << text;
        ASSERT_EQ(line.index, static_cast<std::uint32_t>(round)) << text;
        ASSERT_EQ(decimal(line.term), term.get_str()) << text;
        ASSERT_EQ(factors_text(line.factors), expected) << text;
    }
}

}  // namespace
