#pragma once
// Runs of decimal digits read out of a line of text in one pass. A run is
// found as next_number finds it (tal/next_number.h), and while it is scanned
// a run of up to decimal_wide_digits significant digits is converted into a
// 128-bit value: the numbers of an ordinary .elf line never go through a
// number slot's 16-bit limbs to be read, multiplied out and compared.
//
// The text is looked at eight characters at a time: a 64-bit word of them
// tells at once where the digits among them are, and up to eight digits are
// converted in a few multiplications. The finding of runs is inline, as it
// is the inner loop of reading a file of numbers.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "tal/decimal_product.h"

namespace numbers {

// The most significant digits a run may have to be read as a wide value:
// 10^38 - 1 < 2^128 <= 10^39 - 1.
constexpr std::size_t decimal_wide_digits = 38;

struct decimal_run {
    // The run as it stands in the text, leading zeros included.
    std::string_view digits;
    // The run without its leading zeros; a run of zeros keeps its last one.
    std::string_view significant;
    // Whether `significant` has at most decimal_wide_digits digits; only
    // then is `value` the run's value.
    bool fits_wide = false;
    decimal_wide value = 0;
};

namespace decimal_chars {

using chunk = std::uint64_t;

constexpr int chunk_chars = 8;
constexpr int char_bits = 8;
constexpr chunk low_seven_bits = 0x7F7F7F7F7F7F7F7Full;
constexpr chunk top_bits = 0x8080808080808080ull;
// Added to a character's low seven bits, these set its top bit from '0' on,
// and from the character behind '9' on.
constexpr chunk from_zero = 0x5050505050505050ull;
constexpr chunk beyond_nine = 0x4646464646464646ull;

// The characters p .. p+7 of the text from begin to end as a word, the
// first in the lowest byte; those at or behind end count as NUL, which is no
// digit. Near the end of a text of eight characters or more the last eight
// are loaded and shifted down.
inline chunk load(const char* p, const char* begin, const char* end)
{
    chunk x = 0;
    const std::ptrdiff_t left = end - p;
    if (left <= 0) return x;
    if (left >= chunk_chars || end - begin >= chunk_chars) {
        std::memcpy(&x, left >= chunk_chars ? p : end - chunk_chars, sizeof x);
        if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
        if (left < chunk_chars) x >>= char_bits * (chunk_chars - left);
        return x;
    }
    for (int i = 0; i < left; ++i) x |= chunk{static_cast<unsigned char>(p[i])} << (char_bits * i);
    return x;
}

// The top bit of every byte of x that holds a digit.
inline chunk digit_bits(chunk x)
{
    const chunk low = x & low_seven_bits;
    return (low + from_zero) & ~(low + beyond_nine) & ~x & top_bits;
}

// How many bytes, from the lowest, come before the first one marked in
// `marks` (a word of top bits, not 0).
inline int bytes_before(chunk marks) { return std::countr_zero(marks) / char_bits; }

// The value of the `count` digits (1 .. 8) in the lowest bytes of x.
inline std::uint64_t digits_value(chunk x, int count)
{
    // The digits move to the top bytes, with zero bytes (digit values 0)
    // below them; then pairs, quadruples and the octet are combined.
    x <<= char_bits * (chunk_chars - count);
    x = ((x & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
    x = ((x & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
    return ((x & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
}

// Reads the run that begins at `start` of text, whatever its length and
// leading zeros; returns the position behind it.
const char* read_run_at(const char* start, const char* begin, const char* end, decimal_run& run);

}  // namespace decimal_chars

// Finds the next run of digits in text at or after pos and reads it. Returns
// false (pos moved to the end, run emptied) when there is none; otherwise
// fills run and moves pos behind it. Every character other than '0' .. '9'
// separates numbers.
inline bool next_decimal_run(std::string_view text, std::size_t& pos, decimal_run& run)
{
    using namespace decimal_chars;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin + (pos < text.size() ? pos : text.size());
    for (; p < end; p += chunk_chars) {
        const chunk x = load(p, begin, end);
        const chunk marks = digit_bits(x);
        if (marks == 0) continue;
        // The usual run, behind a few separators, ends within the same eight
        // characters and has no leading zero.
        const int skip = bytes_before(marks);
        const char* const start = p + skip;
        const chunk others = ~marks & top_bits & (~chunk{0} << (char_bits * skip));
        const char* stop;
        if (others != 0 && *start != '0') {
            const int count = bytes_before(others) - skip;
            run.value = digits_value(x >> (char_bits * skip), count);
            run.fits_wide = true;
            stop = start + count;
            run.digits = std::string_view(start, static_cast<std::size_t>(count));
            run.significant = run.digits;
        } else {
            stop = read_run_at(start, begin, end, run);
        }
        pos = static_cast<std::size_t>(stop - begin);
        return true;
    }
    pos = text.size();
    run = decimal_run{};
    return false;
}

}  // namespace numbers
