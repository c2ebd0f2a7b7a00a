/*
 * Writes a 128-bit value in decimal by cutting it into base-10^19 pieces, each small enough for
 * the 64-bit digit routines.
 */
#include "tal/word_decimal.h"

#include <cstring>

namespace numbers {

using namespace word_decimal_detail;

#if defined(__SIZEOF_INT128__)
char* append_double_word_digits(word_decimal_wide v, char* out)
{
    if ((v >> 64) == 0) return append_word_digits(static_cast<std::uint64_t>(v), out);
    char text[double_word_max_digits];
    char* const end = text + double_word_max_digits;
    const auto low = static_cast<std::uint64_t>(v % ten_to_19);
    const word_decimal_wide high = v / ten_to_19;
    // Padding keeps the inner zeros: 2 * 10^19 + 7 gives low = 7, and without it the text would be
    // 27.
    char* first = put_padded_word_digits(low, end, nineteen_digits);
    if ((high >> 64) == 0) {
        first = put_word_digits(static_cast<std::uint64_t>(high), first);
    } else {
        // Here high is at least 2^64 but below 3.5 * 10^19, so the leading piece is a single
        // digit, 1 to 3.
        first = put_padded_word_digits(static_cast<std::uint64_t>(high % ten_to_19), first, nineteen_digits);
        first = put_word_digits(static_cast<std::uint64_t>(high / ten_to_19), first);
    }
    const auto n = static_cast<std::size_t>(end - first);
    std::memcpy(out, first, n);
    return out + n;
}
#endif

}  // namespace numbers
