// Decimal text, reals and logarithms of numbers. Decimal conversion works
// on 64-bit words in chunks of 19 digits (10^19 is the largest power of ten
// below 2^64) and 14 characters (the largest run whose value stays below
// 2^63 even when every character counts 65535, as a non-digit may).

#include "tal/conversions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/text_file.h"
#include "tal/word_arithmetic.h"
#include "tal/word_decimal.h"

using namespace platform;

namespace numbers {

using namespace tal_words;

namespace {

constexpr limb max_length_word = 2 * tal_capacity;

constexpr int chunk_digits = 19;
constexpr word chunk_base = 10'000'000'000'000'000'000ull;  // 10^19, its top bit set

// Characters read into one word at a time. Any character counts as a digit
// of value (code - '0') mod 2^16, and 14 such "digits" always fit 64 bits;
// 19 true decimal digits do too (10^19 - 1 < 2^64).
constexpr int parse_run = 14;

constexpr double limb_radix = 65536.0;
// The first real whose integer part needs more than a full tal's limbs
// (infinity when that exceeds the range of a double).
const double real_limit = std::ldexp(1.0, full_tal_bits);

// 1 / ln 2 as an extended-precision constant.
constexpr long double inverse_ln2 = 1.4426950408889634001235L;

bool valid_length_word(limb L) { return L >= 2 && L <= max_length_word && L % 2 == 0; }

// Writes the decimal text of the valid number t so that it ends at `end`;
// returns its first character.
char* put_decimal(tal_cref t, char* end)
{
    word w[max_words];
    int nw = load(t.words + 1, limb_count(t.words[0]), w);
    while (nw > 1 && w[nw - 1] == 0) --nw;
    if (nw == 1) return put_word_digits(w[0], end);
    const reciprocal rc(chunk_base);
    char* p = end;
    while (nw > 1 || w[0] >= chunk_base) {
        word rem = 0;
        for (int i = nw - 1; i >= 0; --i) w[i] = divide_2by1(rem, w[i], rc, rem);
        p = put_padded_word_digits(rem, p, chunk_digits);
        if (w[nw - 1] == 0) --nw;
    }
    return put_word_digits(w[0], p);
}

// The digit value of a character: its code minus 48, modulo 65536.
word digit_value(char c) { return static_cast<limb>(static_cast<unsigned char>(c) - static_cast<unsigned>('0')); }

// t := the value of s if it has at most `capacity` limbs; otherwise returns
// false without writing t. The value only grows from one run of characters
// to the next, so a text that cannot fit is rejected as soon as it exceeds
// the capacity, whatever its length.
bool parse_decimal(std::string_view s, tal_ref t)
{
    static constexpr word powers_of_ten[parse_run + 1] = {
        1ull,           10ull,           100ull,           1000ull,           10000ull,
        100000ull,      1000000ull,      10000000ull,      100000000ull,      1000000000ull,
        10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull, 100000000000000ull};
    if (s.size() <= static_cast<std::size_t>(chunk_digits)) {
        // Most numbers of a line (indexes, small primes, exponents) fit one
        // word: no accumulator to clear.
        word value = 0;
        bool decimal = true;
        for (char c : s) {
            const word d = digit_value(c);
            decimal = decimal && d <= 9;
            value = value * 10 + d;
        }
        if (decimal || s.size() <= parse_run) {
            if (word_limbs(value) > t.capacity) return false;
            word_to_tal(value, t);
            return true;
        }
    }
    word acc[max_words];
    acc[0] = 0;
    int nw = 1;
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t run = std::min<std::size_t>(parse_run, s.size() - pos);
        word carry = 0;
        for (std::size_t i = 0; i < run; ++i) carry = carry * 10 + digit_value(s[pos + i]);
        pos += run;
        const word multiplier = powers_of_ten[run];
        for (int i = 0; i < nw; ++i) {
            const dword p = dword{acc[i]} * multiplier + carry;
            acc[i] = static_cast<word>(p);
            carry = high_word(p);
        }
        if (carry != 0) acc[nw++] = carry;
        if (significant_limbs(acc, nw) > t.capacity) return false;
    }
    const int n = significant_limbs(acc, nw);
    if (n > t.capacity) return false;
    store(acc, n, t.words);
    return true;
}

}  // namespace

static_assert(word_tal_capacity == limbs_per_word);

void word_to_tal(std::uint64_t v, tal_ref t)
{
    const int n = word_limbs(v);
    if (!tal_fits(n, t)) tal_precondition_failed("word_to_tal", "result exceeds the destination's capacity");
    t.words[0] = static_cast<limb>(2 * n);
    if (n == limbs_per_word)
        put_full_word(t.words + 1, 0, v);
    else
        put_top_word(t.words + 1, n, v);
}

std::uint64_t tal_to_word(tal_cref t)
{
    static constexpr const char* routine = "tal_to_word";
    if (!valid_length_word(t.words[0])) tal_precondition_failed(routine, "invalid length word");
    const int n = tal_limbs(t);
    if (n > word_tal_capacity) tal_precondition_failed(routine, "more than four limbs");
    return n == limbs_per_word ? full_word(t.words + 1, 0) : top_word(t.words + 1, n);
}

void string_to_tal(std::string_view s, tal_ref t)
{
    if (!parse_decimal(s, t)) tal_precondition_failed("string_to_tal", "result exceeds the destination's capacity");
}

bool try_string_to_tal(std::string_view s, tal_ref t) { return parse_decimal(s, t); }

void tal_to_string(tal_cref t, unsigned w, std::string& s)
{
    const limb L = t.words[0];
    if (!valid_length_word(L)) {
        text_writer& screen = text_writer::screen();
        screen.end_line();
        screen.write("*** Warning: tal_to_string called with illegal argument!  ");
        screen.write(std::to_string(L));
        screen.end_line();
        return;
    }
    char buffer[tal_max_digits];
    char* const end = buffer + tal_max_digits;
    const char* first = put_decimal(t, end);
    const std::size_t digits = static_cast<std::size_t>(end - first);
    const std::size_t width = w == 0 ? 1 : w;
    const std::size_t padding = (width - digits % width) % width;
    s.assign(padding, ' ');
    s.append(first, digits);
}

bool tal_has_valid_length(tal_cref t) { return valid_length_word(t.words[0]); }

char* tal_put_decimal(tal_cref t, char* end) { return put_decimal(t, end); }

void tal_append_decimal(tal_cref t, std::string& s)
{
    if (!valid_length_word(t.words[0])) tal_precondition_failed("tal_append_decimal", "invalid length word");
    char buffer[tal_max_digits];
    char* const end = buffer + tal_max_digits;
    const char* first = put_decimal(t, end);
    s.append(first, static_cast<std::size_t>(end - first));
}

void real_to_tal(double x, tal_ref t)
{
    static constexpr const char* routine = "real_to_tal";
    if (!(x >= 0.0)) tal_precondition_failed(routine, "negative value or not a number");
    if (x >= real_limit) tal_precondition_failed(routine, "result exceeds the destination's capacity");
    tal result;
    int i = 0;
    double y;
    do {
        ++i;
        y = std::trunc(x / limb_radix);
        result.words[i] = real_to_limb(x - limb_radix * y);
        x = y;
    } while (y != 0.0);
    result.words[0] = static_cast<limb>(2 * i);
    if (!tal_fits(i, t)) tal_precondition_failed(routine, "result exceeds the destination's capacity");
    tal_copy(result, t);
}

namespace {

// The limbs of t summed in extended precision, lowest first.
long double extended_sum(tal_cref t)
{
    long double s = 0.0L;
    long double w = 1.0L;
    for (int i = 1; i <= tal_limbs(t); ++i) {
        s += static_cast<long double>(t.words[i]) * w;
        w *= static_cast<long double>(limb_radix);
    }
    return s;
}

}  // namespace

double tal_limb_sum(tal_cref t)
{
    if (!valid_length_word(t.words[0])) tal_precondition_failed("tal_limb_sum", "invalid length word");
    double s = 0.0;
    double w = 1.0;
    const int n = tal_limbs(t);
    for (int i = 1; i <= n; ++i) {
        const double term = limb_to_real(t.words[i]) * w;
        s = term + s;
        w = limb_radix * w;
    }
    return s;
}

double tal_log2(tal_cref t)
{
    static constexpr const char* routine = "tal_log2";
    const double s = tal_limb_sum(t);
    if (s == 0.0) tal_precondition_failed(routine, "logarithm of zero");
    // Near 2^1024 and above the double sum overflows; the extended one
    // does not.
    if (!std::isfinite(s)) return static_cast<double>(std::log(extended_sum(t)) * inverse_ln2);
    return static_cast<double>(std::log(static_cast<long double>(s)) * inverse_ln2);
}

double limb_to_real(limb v) { return static_cast<double>(v); }

limb real_to_limb(double x)
{
    const double integer_part = std::trunc(x);
    if (!(integer_part >= -2147483648.0 && integer_part <= 2147483647.0))
        tal_precondition_failed("real_to_limb", "value outside the 32-bit integer range");
    return static_cast<limb>(static_cast<std::int32_t>(integer_part));
}

}  // namespace numbers
