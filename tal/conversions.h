#pragma once
// Conversions between numbers and machine words, decimal text, reals and
// logarithms.

#include <cstdint>
#include <string>
#include <string_view>

#include "tal/tal.h"

namespace numbers {

// Limbs of a 64-bit word.
constexpr int word_tal_capacity = 4;

// t := v; a value beyond t's capacity is a broken precondition.
void word_to_tal(std::uint64_t v, tal_ref t);
// The value of t, which must have at most word_tal_capacity limbs.
std::uint64_t tal_to_word(tal_cref t);

// t := the number the digits of s denote (the empty text gives 0). The text
// is not validated: another character contributes its code minus 48 (modulo
// 65536) as a digit. A value beyond t's capacity is a broken precondition;
// callers that read outside input use try_string_to_tal.
void string_to_tal(std::string_view s, tal_ref t);
// As string_to_tal, but returns false (t unspecified, nothing written beyond
// it) when the value does not fit t's capacity.
bool try_string_to_tal(std::string_view s, tal_ref t);

// s := the decimal text of t, with blanks in front up to a multiple of w
// characters (w >= 1). An invalid length word (odd, 0, above 2 tal_capacity) ends the
// current screen line, writes "*** Warning: tal_to_string called with
// illegal argument!  " and the length word as a line, and leaves s unchanged.
void tal_to_string(tal_cref t, unsigned w, std::string& s);
// log10(2) from below, in units of 10^-5.
constexpr int log10_2_e5 = 30103;
// The most decimal digits a number below 2^bits has: floor(bits log10 2) + 1.
constexpr int max_digits_below_power_of_two(int bits) { return bits * log10_2_e5 / 100000 + 1; }
// The most decimal digits a full tal has (617, below 2^2048).
constexpr int tal_max_digits = max_digits_below_power_of_two(full_tal_bits);
// The most decimal digits a term, factor or limit has (309, below 2^1024).
constexpr int short_tal_max_digits = max_digits_below_power_of_two(short_tal_bits);
// Whether t's length word is valid (even, 2 .. 2 tal_capacity).
bool tal_has_valid_length(tal_cref t);
// Writes the decimal text of the valid t so that it ends just before `end`
// (at least tal_max_digits characters of room); returns its first character.
char* tal_put_decimal(tal_cref t, char* end);
// Appends the decimal text of t (no padding) to s; t must be valid.
void tal_append_decimal(tal_cref t, std::string& s);

// t := the integer part of x; requires 0 <= x and the result to fit t.
void real_to_tal(double x, tal_ref t);
// The binary logarithm of t (t >= 1): the limbs summed into a double lowest
// first, then ln(s) / ln 2 in extended precision, rounded to double once.
double tal_log2(tal_cref t);
// The double sum tal_log2 starts from: the limbs of t times their place
// values, added lowest first (infinite near 2^1024 and above).
double tal_limb_sum(tal_cref t);
double limb_to_real(limb v);
// x truncated toward zero, the low 16 bits of the 32-bit integer part.
limb real_to_limb(double x);

}  // namespace numbers
