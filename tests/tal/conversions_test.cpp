// Decimal text, reals and logarithms of numbers, against GMP.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "tal/conversions.h"
#include "tal/tal.h"
#include "tests/tal/gmp_reference.h"
#include "tests/tal/slot_fixtures.h"

using namespace platform;
using namespace numbers;

namespace {

using namespace gmp_reference;

// operand() picks the kind of number from the round modulo 6, so 3000 rounds give 500 of each
// special kind and 1500 plain random ones.
constexpr int rounds = 3000;
// Limbs of a short slot and of a full one, and their bits.
constexpr int S = short_tal_capacity;
constexpr int F = tal_capacity;
constexpr int full_bits = F * limb_bits;
// Decimal digits of the largest number of a short slot (309 below 2^1024).
const std::size_t short_digits = mpz_class(mpz_class(1) << short_tal_bits).get_str().size();

// t holds `expected` in normal form.
::testing::AssertionResult holds(tal_cref t, const mpz_class& expected, int capacity = tal_capacity)
{
    // The form is checked before the value, so a result that has the right value but is badly
    // stored still fails, with its own message.
    if (!is_normal(t, capacity)) return ::testing::AssertionFailure() << "not in normal form: " << dump(t);
    if (to_mpz(t) != expected)
        return ::testing::AssertionFailure() << "got " << dump(t) << ", expected " << expected.get_str();
    return ::testing::AssertionSuccess();
}

tal of(const char* decimal) { return make_tal(mpz_class(decimal)); }

// The value string_to_tal gives a text: every character counts its code
// minus 48, modulo 65536, as a decimal digit.
mpz_class text_value(const std::string& s)
{
    mpz_class v = 0;
    // The cast makes bytes from 128 up count as positive codes, and adding 65536 first keeps the
    // difference from going below zero. A space, code 32, counts 65520, and "1a" gives 1 * 10 + 49
    // = 59.
    for (const char c : s) v = v * 10 + ((static_cast<unsigned char>(c) + 65536u - 48u) % 65536u);
    return v;
}

// Puts spaces in front until the length is a multiple of w, which must not be 0. Seven digits with
// w = 6 grow to 12 characters, not to 6.
std::string padded(std::string digits, unsigned w)
{
    while (digits.size() % w != 0) digits.insert(digits.begin(), ' ');
    return digits;
}

// Supplies the operand for a round: mostly random numbers of 1 to F limbs, mixed with sparse ones,
// numbers with all bits set, and powers of ten. The result can be 0, for example as 10^0 - 1, so
// callers that need a positive number must test for it.
mpz_class operand(operand_source& src, int round)
{
    const int k = src.between(1, F);
    switch (round % 6) {
        case 3: return src.sparse_mpz(k);
        case 4: return all_ones(k);
        case 5: {
            // Powers of ten and their neighbours: chunk boundaries of the
            // decimal conversion.
            mpz_class p;
            mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(src.between(0, 616)));
            return p - src.between(0, 1);
        }
        default: return src.random_mpz(k);
    }
}

TEST(Conversions, ToStringMatchesGmp)
{
    operand_source src(201);
    for (int round = 0; round < rounds; ++round) {
        const mpz_class A = operand(src, round);
        const tal a = make_tal(A);
        const unsigned w = round % 3 == 0 ? 1u : static_cast<unsigned>(src.between(1, 40));
        // The old content must be replaced by tal_to_string, whereas tal_append_decimal below has
        // to keep the text already there.
        std::string s = "stale text";
        tal_to_string(a, w, s);
        EXPECT_EQ(s, padded(A.get_str(), w)) << "w = " << w << ", t = " << dump(a);
        std::string appended = "x = ";
        tal_append_decimal(a, appended);
        EXPECT_EQ(appended, "x = " + A.get_str()) << "t = " << dump(a);
    }
}

TEST(Conversions, ToStringPadding)
{
    struct row {
        const char* number;
        unsigned w;
        const char* text;
    };
    // The width is a unit and not a maximum: 1000000 does not fit 6 characters and is padded to
    // 12. A width of 0 means no padding.
    const row rows[] = {
        {"0", 1, "0"},         {"564", 6, "   564"}, {"100000", 6, "100000"}, {"1000000", 6, "     1000000"},
        {"65536", 1, "65536"}, {"9", 0, "9"},
    };
    for (const auto& r : rows) {
        std::string s;
        tal_to_string(of(r.number), r.w, s);
        EXPECT_EQ(s, r.text) << r.number << " with w = " << r.w;
    }
}

TEST(Conversions, ToStringOfAnInvalidLengthWordWarnsAndKeepsTheText)
{
    // A length word is twice the number of limbs, so valid ones are even and run from 2 to 2 * F.
    // The three values are odd, one limb too long, and too small.
    for (const limb L : {limb{3}, limb{2 * F + 2}, limb{0}}) {
        tal t = make_tal(mpz_class(12345));
        t.words[0] = L;
        std::string s = "unchanged";
        // Text still buffered from earlier would otherwise end up in the capture. The second
        // flush, after the call, brings the warning out before the capture is read.
        text_writer::screen().flush();
        ::testing::internal::CaptureStdout();
        tal_to_string(t, 1, s);
        text_writer::screen().flush();
        const std::string screen = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(screen, "\n*** Warning: tal_to_string called with illegal argument!  " + std::to_string(L) + "\n");
        EXPECT_EQ(s, "unchanged");
    }
}

TEST(Conversions, StringToTalMatchesGmp)
{
    operand_source src(202);
    for (int round = 0; round < rounds; ++round) {
        const mpz_class A = operand(src, round);
        // Every fourth round puts zeros in front, which must not change the value or leave empty
        // high limbs.
        const std::string text =
            std::string(static_cast<std::size_t>(round % 4 == 0 ? src.between(1, S) : 0), '0') + A.get_str();
        // The destination starts with all bits set, so a limb that the conversion fails to write
        // would show up in the result.
        tal t = make_tal(all_ones(F));
        string_to_tal(text, t);
        EXPECT_TRUE(holds(t, A)) << "text " << text;
        short_tal s;
        const bool fits = limbs_needed(A) <= short_tal_capacity;
        // The checked conversion must succeed exactly when the value fits the short slot. After a
        // refusal nothing is assumed about the content of s, so only a success is compared.
        EXPECT_EQ(try_string_to_tal(text, s), fits) << "text " << text;
        if (fits) {
            EXPECT_TRUE(holds(s, A)) << "text " << text << " gives " << dump(s);
        }
    }
}

TEST(Conversions, StringToTalCountsOtherCharactersAsDigits)
{
    operand_source src(203);
    for (int round = 0; round < rounds; ++round) {
        std::string text(static_cast<std::size_t>(src.between(0, 60)), ' ');
        for (char& c : text)
            c = static_cast<char>(round % 2 == 0 ? src.between(0, 255) : src.between('0' - 2, '9' + 2));
        const mpz_class expected = text_value(text);
        tal t;
        string_to_tal(text, t);
        EXPECT_TRUE(is_normal(t) && to_mpz(t) == expected)
            << "text of codes " << ::testing::PrintToString(std::vector<int>(text.begin(), text.end())) << " gives "
            << dump(t) << ", expected " << expected.get_str();
    }
}

TEST(Conversions, StringToTalEdgeCases)
{
    struct row {
        std::string text;
        std::vector<limb> words;
    };
    // The words are the length word followed by the limbs, lowest first: 65536 is one zero limb
    // and a 1, with length word 4. The last row is 655205 = 9 * 65536 + 0xFF65.
    const row rows[] = {
        {"", {2, 0}},           {"0007", {2, 7}}, {"65536", {4, 0, 1}},
        {"65535", {2, 65535}},  {"1a", {2, 59}},  // 'a' counts 49
        {" 5", {4, 0xFF65, 9}},                   // ' ' counts 65520: 655205
    };
    for (const auto& r : rows) {
        tal t = make_tal(all_ones(F));
        string_to_tal(r.text, t);
        EXPECT_EQ(std::vector<limb>(t.words, t.words + limb_count(t.words[0]) + 1), r.words) << '"' << r.text << '"';
    }
}

TEST(Conversions, TryStringToTalStopsAtTheCapacity)
{
    // The guard lets the test see a write past the end of the slot, which could otherwise go
    // unnoticed when a conversion is refused.
    guarded_short_tal s;
    EXPECT_TRUE(try_string_to_tal(all_ones(S).get_str(), s.slot));
    EXPECT_TRUE(holds(s.slot, all_ones(S)));
    // One more than the largest number that fits, so the boundary is tested from both sides.
    EXPECT_FALSE(try_string_to_tal(limb_power(S).get_str(), s.slot));
    // This has as many digits as the largest number that fits but a greater value, so counting
    // digits cannot decide the case.
    EXPECT_FALSE(try_string_to_tal(std::string(short_digits, '9'), s.slot));
    EXPECT_TRUE(s.guard_intact());

    tal t;
    EXPECT_TRUE(try_string_to_tal(all_ones(F).get_str(), t));
    EXPECT_TRUE(holds(t, all_ones(F)));
    EXPECT_FALSE(try_string_to_tal(limb_power(F).get_str(), t));
}

TEST(Conversions, TryStringToTalTakesTextOfAnyLength)
{
    tal t;
    EXPECT_FALSE(try_string_to_tal(std::string(1'000'000, '1'), t));
    // Spaces are not skipped: each counts 65520 as a digit, so this text is far too large as well.
    EXPECT_FALSE(try_string_to_tal(std::string(1'000'000, ' '), t));
    // Leading zeros add nothing to the value, so even a million of them must not count against the
    // capacity.
    EXPECT_TRUE(try_string_to_tal(std::string(1'000'000, '0') + "123", t));
    EXPECT_TRUE(holds(t, 123));
    EXPECT_TRUE(try_string_to_tal(std::string(100'000, '0'), t));
    EXPECT_TRUE(holds(t, 0));
}

TEST(Conversions, RealToTalMatchesGmp)
{
    operand_source src(204);
    std::uniform_real_distribution<double> mantissa(0.0, 1.0);
    for (int round = 0; round < rounds; ++round) {
        // The exponents reach from fractions, which must become 0, to nearly the largest double.
        // The expected value comes from mpz_class(x), which also drops the fraction.
        const double x =
            std::ldexp(mantissa(src.engine()), src.between(-2, std::numeric_limits<double>::max_exponent - 1));
        tal t = make_tal(all_ones(F));
        real_to_tal(x, t);
        EXPECT_TRUE(is_normal(t) && to_mpz(t) == mpz_class(x)) << "x = " << std::hexfloat << x << " gives " << dump(t);
    }
}

TEST(Conversions, RealToTalEdgeCases)
{
    struct row {
        double x;
        mpz_class value;
    };
    // The rows cover zero, a pure fraction, truncation instead of rounding at 65535.9, the first
    // value that needs a second limb, and the largest finite double.
    const row rows[] = {
        {0.0, 0},
        {0.5, 0},
        {65535.9, 65535},
        {65536.0, limb_power(1)},
        {std::numeric_limits<double>::max(), mpz_class(std::numeric_limits<double>::max())},
    };
    for (const auto& r : rows) {
        tal t;
        real_to_tal(r.x, t);
        EXPECT_TRUE(is_normal(t) && to_mpz(t) == r.value) << std::hexfloat << r.x << " gives " << dump(t);
    }
}

TEST(Conversions, RealToTalOfTheDefaultLimit)
{
    // The double nearest 10^144 is 5770611636116085 * 2^426: 30 limbs, the
    // lowest 26 of them 0.
    short_tal t;
    real_to_tal(1e144, t);
    // The shift of 426 bits is 26 whole limbs of 16 bits and 10 bits more. The factor has 53 bits,
    // so the number has 479 bits and takes 30 limbs.
    EXPECT_TRUE(holds(t, mpz_class(5770611636116085ul) << 426));
    EXPECT_EQ(tal_limbs(t), 30);
    EXPECT_TRUE(std::all_of(t.words + 1, t.words + 27, [](limb w) { return w == 0; }));
    // Word 0 is the length, so word 27 is the 27th limb, the first that the factor reaches.
    EXPECT_NE(t.words[27], 0);
}

TEST(Conversions, Log2)
{
    EXPECT_EQ(tal_log2(tal_one), 0.0);
    // Steps of 7 share no factor with the 16 bits of a limb, so the single set bit visits every
    // position within a limb. A power of two has a whole logarithm, which allows exact comparison.
    for (int k = 0; k < full_bits; k += 7) {
        EXPECT_EQ(tal_log2(make_tal(mpz_class(1) << k)), k) << "2^" << k;
    }
    // The sum of the limbs of 2^1024 - 1 rounds to infinity in a double; the
    // logarithm still comes out right.
    EXPECT_EQ(tal_log2(make_tal(all_ones(S))), static_cast<double>(short_tal_bits));
    // The sum of the limbs is exact here: the value is ln(s) times the
    // extended-precision 1 / ln 2, rounded to double once.
    for (const unsigned long v : {3ul, 10ul, 564ul, 65535ul, 123456789ul}) {
        const double expected = static_cast<double>(std::log(static_cast<long double>(v)) * 1.4426950408889634001235L);
        EXPECT_EQ(tal_log2(make_tal(mpz_class(v))), expected) << v;
    }
    operand_source src(205);
    for (int round = 0; round < rounds; ++round) {
        const mpz_class A = operand(src, round);
        // Zero has no logarithm, and tal_log2 stops the program on it.
        if (A == 0) continue;
        long exponent = 0;
        // GMP splits A into m * 2^exponent with m from 0.5 up to but not including 1, so numbers
        // beyond the range of a double work too. For 10 this gives 0.625 * 2^4, and 4 +
        // log2(0.625) is about 3.32.
        const double m = mpz_get_d_2exp(&exponent, A.get_mpz_t());
        const double expected = static_cast<double>(exponent) + std::log2(m);
        // The tolerance is relative for logarithms above 1 and absolute below, where a relative
        // one would shrink to nothing near 0.
        EXPECT_NEAR(tal_log2(make_tal(A)), expected, 1e-12 * std::max(1.0, expected)) << "t = " << A.get_str();
    }
}

TEST(Conversions, LimbsAndReals)
{
    EXPECT_EQ(limb_to_real(0), 0.0);
    EXPECT_EQ(limb_to_real(65535), 65535.0);
    struct row {
        double x;
        limb v;
    };
    // The fraction is dropped towards zero and the low 16 bits of the integer are kept: 70000.7
    // gives 70000 - 65536 = 4464, -1.5 gives -1 and so 65535, and -0.9 gives 0.
    const row rows[] = {
        {0.0, 0},      {65535.9, 65535}, {65536.0, 0},          {70000.7, 4464},
        {-1.5, 65535}, {-0.9, 0},        {2147483647.9, 65535}, {-2147483648.0, 0},
    };
    for (const auto& r : rows) EXPECT_EQ(real_to_limb(r.x), r.v) << r.x;
}

TEST(Conversions, MachineWords)
{
    // The values sit on both sides of the points where another limb is needed, at 16, 32 and 48
    // bits, and end with the largest word.
    const std::uint64_t values[] = {0,
                                    1,
                                    0xFFFF,
                                    0x10000,
                                    0xFFFFFFFF,
                                    0x100000000ull,
                                    0xFFFFFFFFFFFFull,
                                    0x1000000000000ull,
                                    0x123456789ABCDEF0ull,
                                    UINT64_MAX};
    for (std::uint64_t v : values) {
        tal_slot<word_tal_capacity> w;
        word_to_tal(v, w);
        EXPECT_TRUE(holds(w, mpz_class(std::to_string(v)), word_tal_capacity)) << v;
        EXPECT_EQ(tal_to_word(w), v);
        // Reading back must work from a full slot as well as from the small one that word_to_tal
        // filled.
        EXPECT_EQ(tal_to_word(of(std::to_string(v).c_str())), v);
    }
}

using ConversionsDeathTest = ::testing::Test;

TEST(ConversionsDeathTest, BrokenPreconditions)
{
    short_tal s;
    // The smallest number that is too large for a short slot. Here the conversion stops the
    // program, where try_string_to_tal would return false.
    EXPECT_DEATH(string_to_tal(limb_power(S).get_str(), s),
                 "tal: string_to_tal: result exceeds the destination's capacity");
    tal_slot<S / 2> half;
    // This power of two needs one limb more than the half-size slot has, although a short slot
    // would hold it.
    EXPECT_DEATH(real_to_tal(std::ldexp(1.0, S / 2 * limb_bits), half),
                 "tal: real_to_tal: result exceeds the destination's capacity");
    tal t;
    // Infinity is reported as a capacity error, while not-a-number, two checks further down,
    // shares the message for negative values.
    EXPECT_DEATH(real_to_tal(std::numeric_limits<double>::infinity(), t),
                 "tal: real_to_tal: result exceeds the destination's capacity");
    EXPECT_DEATH(real_to_tal(-1.0, t), "tal: real_to_tal: negative value or not a number");
    EXPECT_DEATH(real_to_tal(std::numeric_limits<double>::quiet_NaN(), t),
                 "tal: real_to_tal: negative value or not a number");
    EXPECT_DEATH(tal_log2(tal_zero), "tal: tal_log2: logarithm of zero");
    // One above the largest 32-bit integer. The lower end, -2147483648, is still accepted, as the
    // table in LimbsAndReals shows.
    EXPECT_DEATH(real_to_limb(2147483648.0), "tal: real_to_limb: value outside the 32-bit integer range");
    tal_slot<2> two_limbs;
    // 2^32 needs a third limb.
    EXPECT_DEATH(word_to_tal(0x100000000ull, two_limbs), "tal: word_to_tal: result exceeds the destination's capacity");
    EXPECT_DEATH(tal_to_word(make_tal(limb_power(4))), "tal: tal_to_word: more than four limbs");
    EXPECT_DEATH(real_to_limb(std::numeric_limits<double>::quiet_NaN()),
                 "tal: real_to_limb: value outside the 32-bit integer range");
    // An odd length word is invalid. Unlike tal_to_string, which warns and returns,
    // tal_append_decimal stops the program on it.
    t.words[0] = 3;
    std::string text;
    EXPECT_DEATH(tal_append_decimal(t, text), "tal: tal_append_decimal: invalid length word");
}

}  // namespace
