#pragma once
// Decimal text of machine words, two digits at a time: the conversions of
// every term, factor and index go through it.

#include <cstdint>

// The most digits of a 64-bit word (2^64 - 1 has 20).
constexpr int word_max_digits = 20;
// The most digits of a 128-bit value (2^128 - 1 has 39).
constexpr int double_word_max_digits = 39;

// Writes the digits of v (at least one) so that they end just before `end`;
// returns the first digit.
char* put_word_digits(std::uint64_t v, char* end);

// Writes exactly `width` digits of v (v < 10^width, width <= 19), with
// leading zeros, so that they end just before `end`; returns the first.
char* put_padded_word_digits(std::uint64_t v, char* end, int width);

// The number of decimal digits of v (1 for 0).
int word_digit_count(std::uint64_t v);

// Writes the digits of v at `out`; returns one past the last.
char* append_word_digits(std::uint64_t v, char* out);

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 word_decimal_wide;
// Writes the digits of the 128-bit v at `out`; returns one past the last.
char* append_double_word_digits(word_decimal_wide v, char* out);
#endif
