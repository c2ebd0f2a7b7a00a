#pragma once
// Decimal text of machine words, two digits at a time: the conversions of
// every term, factor and index go through it.

#include <bit>
#include <cstdint>
#include <cstring>

namespace numbers {

// The most digits of a 64-bit word (2^64 - 1 has 20).
constexpr int word_max_digits = 20;
// The most digits of a 128-bit value (2^128 - 1 has 39).
constexpr int double_word_max_digits = 39;

// Inline: every term, factor and index goes through these several times a
// line.
namespace word_decimal_detail {
inline constexpr char digit_pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                      "8081828384858687888990919293949596979899";

constexpr std::uint32_t hundred = 100;
constexpr std::uint32_t ten = 10;
constexpr std::uint64_t ten_to_8 = 100'000'000;
constexpr int eight_digits = 8;
// log10(2) as 1233 / 2^12, close enough for bit widths up to 64.
constexpr int log10_2_scaled = 1233;
constexpr int log10_2_shift = 12;
#if defined(__SIZEOF_INT128__)
constexpr std::uint64_t ten_to_19 = 10'000'000'000'000'000'000ull;
constexpr int nineteen_digits = 19;
#endif

inline void put_pair(std::uint32_t pair, char* at) { std::memcpy(at, digit_pairs + 2 * pair, 2); }

// Exactly eight digits of v < 10^8 ending at `end`, in 32-bit arithmetic.
inline void put_eight(std::uint32_t v, char* end)
{
    const std::uint32_t high = v / 10000, low = v % 10000;
    put_pair(low % hundred, end - 2);
    put_pair(low / hundred, end - 4);
    put_pair(high % hundred, end - 6);
    put_pair(high / hundred, end - eight_digits);
}

// The digits of v < 10^8 (at least one) ending at `end`; returns the first.
inline char* put_short(std::uint32_t v, char* end)
{
    char* p = end;
    while (v >= hundred) {
        put_pair(v % hundred, p - 2);
        p -= 2;
        v /= hundred;
    }
    if (v >= ten) {
        put_pair(v, p - 2);
        return p - 2;
    }
    *--p = static_cast<char>('0' + v);
    return p;
}

}  // namespace word_decimal_detail

// Writes the digits of v (at least one) so that they end just before `end`;
// returns the first digit.
inline char* put_word_digits(std::uint64_t v, char* end)
{
    if (v < word_decimal_detail::ten_to_8) return word_decimal_detail::put_short(static_cast<std::uint32_t>(v), end);
    char* p = end;
    while (v >= word_decimal_detail::ten_to_8) {
        word_decimal_detail::put_eight(static_cast<std::uint32_t>(v % word_decimal_detail::ten_to_8), p);
        p -= word_decimal_detail::eight_digits;
        v /= word_decimal_detail::ten_to_8;
    }
    return word_decimal_detail::put_short(static_cast<std::uint32_t>(v), p);
}

// Writes exactly four digits of v < 10^4, with leading zeros, at `out`.
inline void put_four_digits(std::uint32_t v, char* out)
{
    word_decimal_detail::put_pair(v / word_decimal_detail::hundred, out);
    word_decimal_detail::put_pair(v % word_decimal_detail::hundred, out + 2);
}

// Writes exactly `width` digits of v (v < 10^width, width <= 19), with
// leading zeros, so that they end just before `end`; returns the first.
inline char* put_padded_word_digits(std::uint64_t v, char* end, int width)
{
    char* p = put_word_digits(v, end);
    while (end - p < width) *--p = '0';
    return p;
}

// The number of decimal digits of v (1 for 0).
inline int word_digit_count(std::uint64_t v)
{
    static constexpr std::uint64_t powers[word_max_digits] = {1ull,
                                                              10ull,
                                                              100ull,
                                                              1000ull,
                                                              10000ull,
                                                              100000ull,
                                                              1000000ull,
                                                              10000000ull,
                                                              100000000ull,
                                                              1000000000ull,
                                                              10000000000ull,
                                                              100000000000ull,
                                                              1000000000000ull,
                                                              10000000000000ull,
                                                              100000000000000ull,
                                                              1000000000000000ull,
                                                              10000000000000000ull,
                                                              100000000000000000ull,
                                                              1000000000000000000ull,
                                                              10000000000000000000ull};
    // floor(log10(2^b)) from the bit width b, then one comparison.
    const int estimate =
        (std::bit_width(v) * word_decimal_detail::log10_2_scaled) >> word_decimal_detail::log10_2_shift;
    return estimate + (estimate < word_max_digits && v >= powers[estimate] ? 1 : 0) + (v == 0 ? 1 : 0);
}

// Writes the digits of v at `out`; returns one past the last.
inline char* append_word_digits(std::uint64_t v, char* out)
{
    char* const end = out + word_digit_count(v);
    put_word_digits(v, end);
    return end;
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 word_decimal_wide;
// Writes the digits of the 128-bit v at `out`; returns one past the last.
char* append_double_word_digits(word_decimal_wide v, char* out);
#endif

}  // namespace numbers
