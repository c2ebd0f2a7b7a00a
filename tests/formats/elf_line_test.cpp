// Reading .elf lines: the digit-run rules, the capacity checks, and garbage.

#include "formats/elf_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tal/conversions.h"
#include "tests/tal/gmp_reference.h"

using namespace numbers;
using namespace formats;

namespace {

using gmp_reference::to_mpz;

// The list in the form of an .elf factorization, exponents of 1 left out.
std::string list_text(const factor_list& list)
{
    // An empty list gives an empty string, which is what the cases without a factorization expect.
    // An exponent of 0 is written out, so 1009^0 does not read like 1009.
    std::string text;
    for (int i = 0; i < list.count; ++i) {
        if (i > 0) text += " * ";
        tal_append_decimal(list.factor[i], text);
        if (list.exponent[i] != 1) {
            text += '^';
            text += std::to_string(list.exponent[i]);
        }
    }
    return text;
}

// GMP computes and prints the number, so the expected digits do not come from the conversions
// being tested. power_of_two(10) gives "1024".
std::string power_of_two(int k) { return mpz_class(mpz_class(1) << k).get_str(); }

std::string hex_dump(const std::string& bytes)
{
    std::ostringstream out;
    out << std::hex;
    // The loop variable is unsigned because a signed char of 0xFF would widen to a negative int
    // and print as ffffffff instead of ff.
    for (unsigned char c : bytes) out << static_cast<int>(c) << ' ';
    return out.str();
}

// One line and what parse_elf_line must make of it. The term and the factors are compared only
// where the outcome is ok, so the refused cases leave them empty. The index, its flag and the
// exponent count are compared for refused lines too.
struct parse_case {
    const char* what;
    std::string text;
    bool index_too_big;
    int index;
    std::string term;
    std::string factors;  // as list_text writes them
    int exponents_too_big;
    elf_line_outcome outcome;
};

// GoogleTest finds this by argument-dependent lookup and prints the name of the case instead of a
// dump of the struct's bytes.
void PrintTo(const parse_case& c, std::ostream* out) { *out << c.what; }

// The cases run in a suite named Cases/ParseElfLine. The plain TEST(ParseElfLine, ...) tests
// further down form a suite of their own and take no parameter.
class ParseElfLine : public testing::TestWithParam<parse_case> {};

TEST_P(ParseElfLine, Reads)
{
    const parse_case& c = GetParam();
    elf_line line;
    // A previous line must leave nothing behind.
    parse_elf_line(" 9 .     1000 = 2^3 * 5^3 * 7^2", line);
    // The same elf_line is filled a second time. The line before left index 9, the term 1000 and
    // three factors in it, so the empty line, for example, gives index 0, term 0 and no factors
    // only if the parser resets what it does not find.
    parse_elf_line(c.text, line);
    EXPECT_EQ(line.outcome, c.outcome) << c.what;
    EXPECT_EQ(line.index_too_big, c.index_too_big) << c.what;
    EXPECT_EQ(line.index, c.index) << c.what;
    EXPECT_EQ(line.exponents_too_big, c.exponents_too_big) << c.what;
    if (c.outcome == elf_line_outcome::ok) {
        EXPECT_EQ(to_mpz(line.term).get_str(), c.term) << c.what;
        EXPECT_EQ(list_text(line.factors), c.factors) << c.what;
    }
}

// The least number beyond a short slot, and the largest in one.
const std::string beyond_slot = power_of_two(short_tal_bits);
// Derived from beyond_slot, so it must stay defined after it: strings at namespace scope are
// initialized in the order of their definitions within a file.
const std::string largest_slot = mpz_class(mpz_class(beyond_slot) - 1).get_str();

// A line with n factors of 1: n = 3 gives " 1 .     1 = 1 * 1 * 1". The parser is expected not to
// merge repeats, so n factors need n places in the list.
std::string many_factors(int n)
{
    std::string text = " 1 .     1 = ";
    for (int i = 0; i < n; ++i) text += i ? " * 1" : "1";
    return text;
}

using enum elf_line_outcome;

// The first digit run is the index, the second the term, and the later ones are factors or
// exponents; other characters separate, so "x1y+6=-2z3" is index 1, term 6, factors 2 and 3. A run
// is an exponent only if a caret stands directly behind the factor before it: "3^ 2" is 3^2, but
// "3 ^2" is two factors, and in "2^3^4" the 4 is a new factor. An index or exponent that is too
// big is flagged or counted and the line stays ok, while a term or factor that is too big refuses
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseElfLine,
    testing::Values(
        parse_case{"a term line", " 0 .     3630 = 2 * 3 * 5 * 11^2", false, 0, "3630", "2 * 3 * 5 * 11^2", 0, ok},
        parse_case{"a line without factorization", " 2 .     1184", false, 2, "1184", "", 0, ok},
        parse_case{"an unfinished line", " 7 .     1184 = ", false, 7, "1184", "", 0, ok},
        parse_case{"an empty line", "", false, 0, "0", "", 0, ok},
        parse_case{"no digits at all", "\x01\xff = * ^", false, 0, "0", "", 0, ok},
        parse_case{"a blank before the caret", " 3 .     9 = 3 ^2", false, 3, "9", "3 * 2", 0, ok},
        parse_case{"a blank after the caret", " 3 .     9 = 3^ 2", false, 3, "9", "3^2", 0, ok},
        parse_case{"a caret at the end", " 4 .     1009 = 1009^", false, 4, "1009", "1009^0", 0, ok},
        parse_case{"a caret behind an exponent", " 5 .     8 = 2^3^4", false, 5, "8", "2^3 * 4", 0, ok},
        parse_case{"leading zeros", "00012 . 0006 = 0002 * 03^00002", false, 12, "6", "2 * 3^2", 0, ok},
        parse_case{"letters and signs separate", "x1y+6=-2z3", false, 1, "6", "2 * 3", 0, ok},
        parse_case{"a CR inside the line", " 1 .     6\r= 2 *\t3", false, 1, "6", "2 * 3", 0, ok},
        parse_case{"the largest index", " 65535 . 2 = 2", false, 65535, "2", "2", 0, ok},
        parse_case{"an index too big", " 65536 . 2 = 2", true, 0, "2", "2", 0, ok},
        parse_case{"the largest exponent", " 1 .     1 = 1^65535", false, 1, "1", "1^65535", 0, ok},
        parse_case{"exponents too big count 1", " 1 .     6 = 2^65536 * 3^99999999999", false, 1, "6", "2 * 3", 2, ok},
        parse_case{"the largest term", " 1 .     " + largest_slot, false, 1, largest_slot, "", 0, ok},
        parse_case{"a term beyond a short slot", " 1 .     " + beyond_slot + " = 2^1024", false, 1, "", "", 0,
                   term_too_big},
        parse_case{"the largest factor", " 1 .     1 = " + largest_slot, false, 1, "1", largest_slot, 0, ok},
        parse_case{"a factor beyond a short slot", " 1 .     1 = 3^70000 * " + beyond_slot, false, 1, "", "", 1,
                   factor_too_big},
        parse_case{"a full factor list", many_factors(factor_list_capacity), false, 1, "1", list_text([] {
                       // The expected text comes from a list filled by hand to its capacity and
                       // written by list_text, so it follows factor_list_capacity if that changes.
                       factor_list l;
                       for (int i = 0; i < factor_list_capacity; ++i) {
                           tal_set_small(1, l.factor[i]);
                           l.exponent[i] = 1;
                       }
                       l.count = factor_list_capacity;
                       return l;
                   }()),
                   0, ok},
        parse_case{"one factor more than the list holds", many_factors(factor_list_capacity + 1), false, 1, "", "", 0,
                   too_many_factors}));

// A digit run far beyond any slot is rejected by its length, without being
// converted; leading zeros do not count.
TEST(ParseElfLine, HugeDigitRuns)
{
    // The run takes each position in turn. As an index or an exponent it is only flagged or
    // counted and the outcome stays ok; as a term or a factor it ends the line with an error.
    const std::string run(1 << 20, '7');
    const std::string zeros(1 << 20, '0');
    elf_line line;

    parse_elf_line(run + " . 1 = 1", line);
    EXPECT_TRUE(line.index_too_big);
    EXPECT_EQ(line.outcome, ok);

    parse_elf_line("1 . " + run + " = 7", line);
    EXPECT_EQ(line.outcome, term_too_big);

    parse_elf_line("1 . 7 = " + run, line);
    EXPECT_EQ(line.outcome, factor_too_big);

    parse_elf_line("1 . 7 = 7^" + run, line);
    EXPECT_EQ(line.outcome, ok);
    EXPECT_EQ(line.exponents_too_big, 1);
    EXPECT_EQ(list_text(line.factors), "7");

    // Without its zeros this line reads "3 . 21 = 3 * 7^1". A length check that counted the zeros
    // would refuse it.
    parse_elf_line(zeros + "3 . " + zeros + "21 = " + zeros + "3 * " + zeros + "7^" + zeros + "1", line);
    EXPECT_EQ(line.outcome, ok);
    EXPECT_EQ(line.index, 3);
    EXPECT_EQ(to_mpz(line.term).get_str(), "21");
    EXPECT_EQ(list_text(line.factors), "3 * 7");
}

// A megabyte of separators and small numbers: the list fills and the line is
// refused at the first factor too many.
TEST(ParseElfLine, MegabyteLines)
{
    // Four characters per factor make about 262,000 factors, far more than the list holds.
    std::string text = "1 . 2 = ";
    while (text.size() < (1u << 20)) text += "2 * ";
    elf_line line;
    parse_elf_line(text, line);
    EXPECT_EQ(line.outcome, too_many_factors);
    // The factor that did not fit is not counted, so the count still names valid entries after the
    // refusal.
    EXPECT_EQ(line.factors.count, factor_list_capacity);

    // Carets in front of the first number have no factor to belong to and act as separators, which
    // makes the 5 the index.
    parse_elf_line(std::string(1 << 20, '^') + "5", line);
    EXPECT_EQ(line.outcome, ok);
    EXPECT_EQ(line.index, 5);
}

// Random bytes, digits and separators: whatever the line, every slot holds a
// number in normal form and the list stays within its capacity.
TEST(ParseElfLine, RandomGarbageKeepsEverySlotValid)
{
    // The seed is fixed, so a failing round comes back on the next run.
    std::mt19937 engine(4242);
    const std::string alphabet = "0123456789000999 ^^*=.\r\x01\xfe";
    elf_line line;
    for (int round = 0; round < 3000; ++round) {
        std::string text(std::uniform_int_distribution<int>(0, 600)(engine), ' ');
        // Even rounds draw from the 256 byte values, where digits are rare (10 in 256). Odd rounds
        // draw from the alphabet, where 16 of 25 characters are digits, so numbers and separators
        // alternate much more often.
        bool binary = round % 2 == 0;
        for (char& c : text) {
            int r = std::uniform_int_distribution<int>(0, 255)(engine);
            c = binary ? static_cast<char>(r) : alphabet[static_cast<std::size_t>(r) % alphabet.size()];
        }
        parse_elf_line(text, line);
        SCOPED_TRACE("line bytes: " + hex_dump(text));
        // These checks do not look at the outcome: a refused line, too, must leave a term in
        // normal form and a count within bounds. As the line object is shared by the rounds,
        // leftovers of earlier lines are covered as well.
        ASSERT_TRUE(gmp_reference::is_normal(line.term, short_tal_capacity));
        ASSERT_GE(line.factors.count, 0);
        ASSERT_LE(line.factors.count, factor_list_capacity);
        for (int i = 0; i < line.factors.count; ++i)
            ASSERT_TRUE(gmp_reference::is_normal(line.factors.factor[i], short_tal_capacity));
    }
}

TEST(DigitsToSlot, TakesWhatFitsTheSlot)
{
    // An empty run counts as 0 and succeeds, just like a run of zeros.
    short_tal slot;
    EXPECT_TRUE(digits_to_slot("", slot));
    EXPECT_EQ(to_mpz(slot).get_str(), "0");
    EXPECT_TRUE(digits_to_slot("0000", slot));
    EXPECT_EQ(to_mpz(slot).get_str(), "0");
    EXPECT_TRUE(digits_to_slot("0065536", slot));
    EXPECT_EQ(slot.words[0], 4);
    EXPECT_TRUE(digits_to_slot("000" + largest_slot, slot));
    EXPECT_EQ(to_mpz(slot).get_str(), largest_slot);
    EXPECT_FALSE(digits_to_slot(beyond_slot, slot));
    EXPECT_FALSE(digits_to_slot(largest_slot + "0", slot));
    // The limit is that of the slot passed in: the digits just refused for a short_tal are
    // accepted for a full tal.
    tal full;
    EXPECT_TRUE(digits_to_slot(beyond_slot, full));
    EXPECT_EQ(to_mpz(full).get_str(), beyond_slot);
    const std::string largest_full = gmp_reference::all_ones(tal_capacity).get_str();
    EXPECT_TRUE(digits_to_slot(largest_full, full));
    EXPECT_EQ(to_mpz(full).get_str(), largest_full);
    EXPECT_FALSE(digits_to_slot(gmp_reference::limb_power(tal_capacity).get_str(), full));
}

// The product, multiplied out, against GMP; false exactly when the product
// does not fit a full tal.
TEST(MultiplyFactors, MatchesGmpUpToAFullTal)
{
    gmp_reference::operand_source source(777);
    // The smallest product that no longer fits, so a product fits exactly when it is below this.
    const mpz_class limit = mpz_class(1) << (tal_capacity * limb_bits);
    for (int round = 0; round < 4000; ++round) {
        factor_list list;
        list.count = source.between(0, 6);
        mpz_class expected = 1;
        for (int i = 0; i < list.count; ++i) {
            // Now and then the factor is tiny, which brings in 0 and 1; otherwise its length
            // varies up to a whole short slot.
            mpz_class f = source.between(0, 9) == 0 ? mpz_class(source.between(0, 3))
                                                    : source.random_mpz(source.between(1, short_tal_capacity));
            gmp_reference::from_mpz(f, list.factor[i]);
            list.exponent[i] = static_cast<std::uint16_t>(source.between(0, 4));
            mpz_class power;
            // GMP gives 0^0 as 1, so a factor with exponent 0 leaves the product unchanged even if
            // the factor is 0. multiply_factors has to follow the same rule.
            mpz_pow_ui(power.get_mpz_t(), f.get_mpz_t(), list.exponent[i]);
            expected *= power;
        }
        tal product;
        bool fits = multiply_factors(list, product);
        std::string input = list_text(list);
        // Only the final product decides. A list with a factor 0 of exponent 1 or more has to fit,
        // however large the product of the others is.
        ASSERT_EQ(fits, expected < limit) << input;
        if (fits) {
            ASSERT_EQ(to_mpz(product).get_str(), expected.get_str()) << input;
        }
    }
}

constexpr int full_tal_bits = tal_capacity * limb_bits;

// Products whose operands have one bit more than a full tal together: the
// product has full_tal_bits or one more, which only the exact check tells
// apart.
TEST(MultiplyFactors, NearTheLimit)
{
    gmp_randclass random(gmp_randinit_default);
    random.seed(31337);
    const mpz_class limit = mpz_class(1) << full_tal_bits;
    constexpr int half_slot_bits = short_tal_bits / 2;
    // A random number of exactly this many bits: setting the top bit rules out shorter ones. It
    // needs at least one bit.
    auto with_bits = [&](unsigned bits) {
        mpz_class z = random.get_z_bits(bits);
        mpz_setbit(z.get_mpz_t(), bits - 1);
        return z;
    };
    int fitting = 0;
    for (int round = 0; round < 2000; ++round) {
        factor_list list;
        // x is longer than half a short slot, so x * y leaves between one bit and about half a
        // slot for f, and f fits its own slot. With short slots of 1024 bits and full tals of
        // 2048, an xy of 1600 bits gives f 449 bits, 2049 together.
        mpz_class x = with_bits(static_cast<unsigned>(half_slot_bits + 1 + round % half_slot_bits));
        mpz_class y = with_bits(short_tal_bits);
        mpz_class xy = x * y;
        auto rest = static_cast<unsigned>(full_tal_bits + 1 - mpz_sizeinbase(xy.get_mpz_t(), 2));
        mpz_class f = with_bits(rest);
        // This pushes products over the limit. For a length of 2 bits, f = 2 always fits, but f =
        // 3 fits only while xy is below 4/3 of 2^(full_tal_bits - 2).
        if (round % 3 == 0) f = (mpz_class(1) << rest) - 1;  // the largest of its length
        for (const mpz_class* z : {&x, &y, &f}) {
            gmp_reference::from_mpz(*z, list.factor[list.count]);
            list.exponent[list.count++] = 1;
        }
        tal product;
        bool fits = multiply_factors(list, product);
        ASSERT_EQ(fits, xy * f < limit) << list_text(list);
        if (fits) {
            ASSERT_EQ(to_mpz(product).get_str(), mpz_class(xy * f).get_str()) << list_text(list);
            ++fitting;
        }
    }
    // More than 100 rounds must end on each side of the limit; otherwise the test would hardly
    // exercise one of the two answers.
    EXPECT_GT(fitting, 100);
    EXPECT_LT(fitting, 1900);
}

TEST(MultiplyFactors, Boundaries)
{
    struct boundary {
        std::vector<std::pair<mpz_class, unsigned>> factors;
        bool fits;
    };
    constexpr unsigned full_bits = full_tal_bits, slot_bits = short_tal_bits, half_bits = short_tal_bits / 2;
    // Three of these and 2^half_bits multiply to 2^(4 * half_bits), which is the limit itself and
    // does not fit; with one bit less the product does.
    const mpz_class two_half = mpz_class(1) << half_bits;
    const mpz_class largest_short = (mpz_class(1) << slot_bits) - 1;
    // It uses the full length of a short slot but lies near the bottom of that length. Times
    // 2^slot_bits it still fits a full tal, and a further factor 3 takes it past the limit.
    const mpz_class just_above_half = (mpz_class(1) << (slot_bits - 1)) + 1;
    const boundary cases[] = {
        {{{2, full_bits - 1}}, true},
        {{{2, full_bits}}, false},
        {{{largest_short, 2}}, true},
        {{{2, slot_bits}, {just_above_half, 1}}, true},  // bits of a short slot and one more: a full tal exactly
        {{{2, slot_bits}, {largest_short, 1}}, true},
        {{{3, 1}, {2, slot_bits}, {just_above_half, 1}}, false},
        {{{largest_short, 2}, {2, 1}}, false},
        {{{two_half, 3}, {2, half_bits}}, false},
        {{{two_half, 3}, {2, half_bits - 1}}, true},
        {{{2, 65535}, {0, 1}}, true},  // a zero factor makes the product 0
        {{{1, 65535}, {7, 0}}, true},
        {{{0, 0}, {5, 1}}, true},
    };
    const mpz_class limit = mpz_class(1) << full_bits;
    for (const boundary& b : cases) {
        factor_list list;
        mpz_class expected = 1;
        bool zero = false;
        for (auto [f, e] : b.factors) {
            gmp_reference::from_mpz(f, list.factor[list.count]);
            list.exponent[list.count++] = static_cast<std::uint16_t>(e);
            mpz_class power;
            mpz_pow_ui(power.get_mpz_t(), f.get_mpz_t(), e);
            expected *= power;
            // A zero counts only with an exponent above 0: {0, 0} and {5, 1} give 5, whereas {2,
            // 65535} and {0, 1} give 0 and fit although the power of 2 alone does not.
            zero = zero || (f == 0 && e > 0);
        }
        tal product;
        ASSERT_EQ(multiply_factors(list, product), b.fits) << list_text(list);
        if (b.fits) {
            EXPECT_EQ(to_mpz(product).get_str(), (zero ? mpz_class(0) : expected).get_str()) << list_text(list);
        }
        // Checks the table itself against GMP, so that a wrong entry in the fits column shows up.
        EXPECT_EQ(b.fits, zero || expected < limit);
    }
}

// The kind of a line and the digits kept of its index and of a number too
// big for its slot.
TEST(ParseElfLine, KindAndDigits)
{
    struct kind_case {
        std::string text;
        elf_line_kind kind;
        std::string index_digits;
        std::string stopped_digits;
    };
    using enum elf_line_kind;
    const std::string long_run(1000, '9');
    // The kind follows from how far the line gets: no number, an index, a term, an equals sign
    // behind the term, a factor behind that. The digits are kept without leading zeros, but a run
    // of zeros keeps one, so "0003" gives "3" and "00000" gives "0". The stopped digits are those
    // of the term or factor that did not fit, while an index that is too big stays in
    // index_digits.
    const kind_case cases[] = {
        {"", no_numbers, "", ""},
        {" = * ^ .", no_numbers, "", ""},
        {" 12 .", index_only, "12", ""},
        {" 2 .     1184", closing, "2", ""},
        {" 2 .     1184  \r", closing, "2", ""},
        {" 7 .     1184 = ", unfinished, "7", ""},
        {" 7 .     1184=", unfinished, "7", ""},
        {" 0 .     3630 = 2 * 3 * 5 * 11^2", term, "0", ""},
        {"0003 . 6=2*3", term, "3", ""},
        {"00000 . 6 = 6", term, "0", ""},
        {" " + long_run + " .  6 = 2 * 3", term, long_run, ""},
        // The kind is told also when the term does not fit.
        {" 1 .     000" + beyond_slot, closing, "1", beyond_slot},
        {" 1 .     " + beyond_slot + " = ", unfinished, "1", beyond_slot},
        {" 1 .     " + beyond_slot + " = 2^1024", term, "1", beyond_slot},
        {" 1 .     6 = 2 * 00" + long_run + " * 3", term, "1", long_run},
    };
    elf_line line;
    for (const kind_case& c : cases) {
        // Fills the kind, the index digits and the stopped digits first, so that a field the
        // second line fails to reset shows up.
        parse_elf_line(" 9 .     " + beyond_slot + " = 2", line);
        parse_elf_line(c.text, line);
        EXPECT_EQ(line.kind, c.kind) << c.text;
        EXPECT_EQ(line.index_digits, c.index_digits) << c.text;
        EXPECT_EQ(line.stopped_digits, c.stopped_digits) << c.text;
    }
}

// Whether the factors list only part of the term, the rest a cofactor above 1.
TEST(LeavesCofactor, PartOfTheTerm)
{
    struct cofactor_case {
        std::string term;
        std::vector<std::pair<std::string, std::uint16_t>> factors;
        std::string cofactor;  // empty: no cofactor left
    };
    const std::string c100 = mpz_class(mpz_class(1) << 333).get_str();
    const std::string top = mpz_class(mpz_class(largest_slot) - 1).get_str();  // 2 * (2^1023 - 1)
    // A cofactor is left when the product of the factors divides the term and the quotient is
    // above 1. For 396 = 2^2 * 3^2 * 11, the factors 2^2 * 3^2 leave 396 / 36 = 11, the complete
    // list leaves 1 and so nothing, and 2^3 does not divide. A term of 0 or a factor 0 leaves
    // nothing either.
    const cofactor_case cases[] = {
        {"396", {{"2", 2}, {"3", 2}}, "11"},
        {"396", {{"2", 2}}, "99"},
        {"396", {}, "396"},                             // no factor listed: the term is the cofactor
        {"396", {{"2", 2}, {"3", 1}, {"11", 1}}, "3"},  // a lost exponent looks the same
        {"396", {{"2", 2}, {"3", 2}, {"11", 1}}, ""},   // complete
        {"396", {{"2", 2}, {"3", 2}, {"13", 1}}, ""},   // above the term
        {"396", {{"2", 3}}, ""},                        // does not divide
        {"396", {{"7", 1}}, ""},
        {"396", {{"1", 9}, {"2", 0}, {"3", 1}}, "132"},  // ones and exponents 0 count nothing
        {"396", {{"0", 1}}, ""},
        {"0", {{"2", 1}}, ""},
        {"1", {}, ""},
        {mpz_class(mpz_class(c100) * 15).get_str(), {{"3", 1}, {"5", 1}}, c100},
        {top, {{"2", 1}}, mpz_class(mpz_class(top) / 2).get_str()},
        {top, {{"2", 1}, {largest_slot, 1}}, ""},  // a product beyond the term
        {"6", {{largest_slot, 3}}, ""},            // a product beyond a full tal
    };
    for (const cofactor_case& c : cases) {
        factor_list list;
        for (const auto& [f, e] : c.factors) {
            gmp_reference::from_mpz(mpz_class(f), list.factor[list.count]);
            list.exponent[list.count++] = e;
        }
        const short_tal term = gmp_reference::make_tal<short_tal_capacity>(mpz_class(c.term));
        tal cofactor;
        const bool left = leaves_cofactor(term, list, cofactor);
        EXPECT_EQ(left, !c.cofactor.empty()) << c.term << " = " << list_text(list);
        // The cofactor is read only after a true result; for false the test expects nothing of its
        // contents.
        if (left) {
            EXPECT_EQ(to_mpz(cofactor).get_str(), c.cofactor) << c.term << " = " << list_text(list);
        }
    }
}

}  // namespace

namespace {

// The value goes over in two halves of 64 bits, since mpz_class has no constructor for 128 bits.
// This needs an unsigned long of 64 bits.
mpz_class wide_to_mpz(decimal_wide v)
{
    mpz_class high(static_cast<unsigned long>(v >> 64));
    mpz_class low(static_cast<unsigned long>(static_cast<std::uint64_t>(v)));
    return (high << 64) + low;
}

// Whether the line, read the long way, is a correct factorization as
// read_plain_elf_line takes it: index below 65536, term and every factor
// below 2^128 - 1, the term above 0, at least one factor, factors strictly
// ascending, exponents from 1 on, product equal to the term.
bool plain_by_parse(std::string_view text)
{
    elf_line line;
    parse_elf_line(text, line);
    const mpz_class limit = (mpz_class(1) << 128) - 1;
    // The limit itself is already out of range, so 2^128 - 2 is the largest term that passes.
    if (line.index_too_big || line.outcome != elf_line_outcome::ok || line.exponents_too_big > 0 ||
        line.factors.count == 0 || tal_is_zero(line.term) || to_mpz(line.term) >= limit)
        return false;
    for (int i = 0; i < line.factors.count; ++i) {
        if (line.factors.exponent[i] == 0 || to_mpz(line.factors.factor[i]) >= limit) return false;
        // Equal neighbours fail as well as descending ones, so a repeated factor such as 2 * 2 * 3
        // is not plain even if the product is right.
        if (i > 0 && to_mpz(line.factors.factor[i]) <= to_mpz(line.factors.factor[i - 1])) return false;
    }
    tal product;
    // The order matters: the product is compared only once multiply_factors has reported that it
    // fits.
    return multiply_factors(line.factors, product) && tal_compare(product, line.term) == 0;
}

// read_plain_elf_line takes a line exactly when the long way finds it a
// correct factorization of that kind, and then with the same numbers.
void expect_plain_agrees(const std::string& text)
{
    // Checks both directions: a line taken wrongly fails just as a line refused wrongly does. The
    // ASSERT macros leave only this helper, so a caller's loop goes on with its next line.
    plain_elf_line plain;
    const bool taken = read_plain_elf_line(text, plain);
    ASSERT_EQ(taken, plain_by_parse(text)) << '"' << text << '"';
    if (!taken) return;
    elf_line line;
    parse_elf_line(text, line);
    EXPECT_EQ(plain.index, line.index) << text;
    EXPECT_EQ(wide_to_mpz(plain.term).get_str(), to_mpz(line.term).get_str()) << text;
    ASSERT_EQ(plain.count, line.factors.count) << text;
    for (int i = 0; i < plain.count; ++i) {
        EXPECT_EQ(wide_to_mpz(plain.factor[i]).get_str(), to_mpz(line.factors.factor[i]).get_str()) << text;
        EXPECT_EQ(plain.exponent[i], line.factors.exponent[i]) << text;
    }
}

// The three values around the upper bound, in order of definition because the later two are
// computed from this one. 2^128 - 2 is still taken as a term, while 2^128 - 1 is refused even with
// its correct factorization.
const std::string two_to_128 = power_of_two(128);
const std::string two_to_128_less_1 = mpz_class(mpz_class(two_to_128) - 1).get_str();
const std::string two_to_128_less_2 = mpz_class(mpz_class(two_to_128) - 2).get_str();
// 2^128 - 2 = 2 * (2^127 - 1), and 2^127 - 1 is prime.
const std::string mersenne_127 = mpz_class((mpz_class(1) << 127) - 1).get_str();

}  // namespace

TEST(ReadPlainElfLine, TakesTheUsualLineAndNothingElse)
{
    struct plain_case {
        std::string text;
        bool taken;
    };
    // A false entry does not mean that the line is wrong: some are correct factorizations that are
    // left to parse_elf_line. The last entries stretch zeros and blanks to runs of 45 to 100
    // characters, which must not change the numbers read.
    const std::vector<plain_case> cases = {
        {" 0 .     3630 = 2 * 3 * 5 * 11^2", true},
        {" 10 .    17623620 = 2^2 * 3^2 * 5 * 7 * 71 * 197", true},
        {"00012 . 0006 = 0002 * 03^00002", true},
        {" 1 .     6\r= 2 *\t3", true},
        {" 65535 . 2 = 2", true},
        {" 1 .     2 = 1 * 2", true},
        {" 3 .     9 = 3 ^2", false},      // "3 * 2": not the term
        {" 3 .     9 = 3^ 2", true},       // "3^2"
        {" 4 .     1009 = 1009^", false},  // exponent 0
        {" 5 .     1009 = 1009^0 * 1009", false},
        {" 5 .     8 = 2^3^4", false},
        {" 65536 . 2 = 2", false},
        {" 1 .     6 = 2^65536 * 3", false},
        {" 1 .     6 = 3 * 2", false},       // out of order: sorted the long way
        {" 1 .     12 = 2 * 2 * 3", false},  // a repeat: merged the long way
        {" 1 .     0 = 0", false},
        {" 1 .     6 = 0 * 2 * 3", false},
        {" 1 .     7 = 2 * 3", false},
        {" 2 .     1184", false},
        {" 7 .     1184 = ", false},
        {"", false},
        {" 1 .     " + two_to_128_less_2 + " = 2 * " + mersenne_127, true},
        {" 1 .     " + two_to_128_less_1 + " = 3 * 5 * 17 * 257 * 641 * 65537 * 274177 * 6700417 * 67280421310721",
         false},
        {" 1 .     " + two_to_128 + " = 2^128", false},
        {" 1 .     " + mersenne_127 + " = " + mersenne_127, true},
        {" 1 .     " + std::string(50, '0') + "6 = " + std::string(45, '0') + "2 * 3", true},
        {" 1 .     " + std::string(100, '0') + "6 = " + std::string(63, '0') + "2 * " + std::string(64, '0') + "3",
         true},
        {" 1 .     " + std::string(57, ' ') + "123456789012 = 2^2 * 3 * 7 * 13 * 37 * 333667", true},
        {" 1 .     " + std::string(55, ' ') + "6 = 2 * " + std::string(70, ' ') + "3", true},
    };
    // A line marked as taken must also pass the long way. The call below then compares the numbers
    // read, which this line does not look at.
    for (const plain_case& c : cases) {
        plain_elf_line plain;
        EXPECT_EQ(read_plain_elf_line(c.text, plain), c.taken && plain_by_parse(c.text)) << c.text;
        expect_plain_agrees(c.text);
    }
}

TEST(ReadPlainElfLine, ListCapacity)
{
    // 1, 2, 3, ..., n: ascending, and the product is n!.
    auto line_of = [](int n) {
        // For n = 4 the line is " 1 .     24 = 1 * 2 * 3 * 4".
        std::string list;
        mpz_class product = 1;
        for (int i = 1; i <= n; ++i) {
            list += (i > 1 ? " * " : "") + std::to_string(i);
            product *= i;
        }
        return " 1 .     " + product.get_str() + " = " + list;
    };
    // 1 .. 34: 34! < 2^128 < 35!.
    expect_plain_agrees(line_of(34));
    // 35! is above the bound, so both ways must refuse this line although its factorization is
    // correct.
    expect_plain_agrees(line_of(35));
    plain_elf_line plain;
    EXPECT_TRUE(read_plain_elf_line(line_of(34), plain));
    EXPECT_EQ(plain.count, 34);
    // No line beyond the list's capacity can be of the kind: distinct
    // factors from 1 on pass 2^128 long before.
}

TEST(ReadPlainElfLine, AgreesWithTheLongWayOnRandomLines)
{
    std::mt19937_64 rng(20261231);
    // The empty separator joins two factors into one run: 2 and 3 become 23, and the product no
    // longer matches.
    const std::vector<std::string> separators = {" * ", " ", "*", "^", " ^", "^ ", " = ", ".", "\r", "\t", "x", ""};
    // Slightly above the 2^128 of the plain reader, so that terms just out of its range remain
    // among the lines.
    const mpz_class limit = mpz_class(1) << 130;
    int taken = 0;
    for (int round = 0; round < 20000; ++round) {
        // A true factorization most of the time, spoilt now and then.
        const int count = 1 + static_cast<int>(rng() % 8);
        std::vector<mpz_class> factors;
        mpz_class f = 1 + rng() % 5;
        for (int i = 0; i < count; ++i) {
            const int bits = static_cast<int>(rng() % 70);
            // The step is at least 1, so the factors ascend strictly unless the next line makes it
            // 0.
            mpz_class step = (mpz_class(1) << bits) + rng() % 1000;
            if (rng() % 8 == 0) step = 0;  // a repeat
            f += step;
            factors.push_back(f);
        }
        // Spoils the order while the product stays right, provided the two factors differ.
        if (rng() % 6 == 0) std::swap(factors.front(), factors.back());
        mpz_class term = 1;
        std::string text = " ";
        // Indices run up to 69999, so some lie beyond the largest accepted one, 65535.
        text += std::to_string(rng() % 70000);
        text += " .     ";
        std::string list;
        for (int i = 0; i < count; ++i) {
            const unsigned e = rng() % 5 == 0 ? static_cast<unsigned>(rng() % 4) : 1;
            mpz_class power;
            mpz_pow_ui(power.get_mpz_t(), factors[i].get_mpz_t(), e);
            term *= power;
            if (i > 0) list += rng() % 10 == 0 ? separators[rng() % separators.size()] : " * ";
            if (rng() % 20 == 0) list += "00";
            list += factors[i].get_str();
            // An exponent of 1 is sometimes written out; "7^1" has to read the same as "7".
            if (e != 1 || rng() % 10 == 0) {
                list += '^';
                list += std::to_string(e);
            }
        }
        if (rng() % 10 == 0) term += 1;
        // About half of the terms from 2^130 on become 0, a term the plain reader refuses whatever
        // the factors are.
        if (term >= limit && rng() % 2 == 0) term = 0;
        text += term.get_str();
        // Without the equals sign the term runs into the first factor: the term 6 and the list "2
        // * 3" give "62 * 3".
        if (rng() % 20 != 0) text += " = ";
        text += list;
        // Cuts the line at a random place, possibly down to nothing or in the middle of a number.
        if (rng() % 15 == 0) text.resize(rng() % (text.size() + 1));
        expect_plain_agrees(text);
        plain_elf_line plain;
        taken += read_plain_elf_line(text, plain) ? 1 : 0;
    }
    // Most of the lines are of the usual kind.
    EXPECT_GT(taken, 2000);
}
