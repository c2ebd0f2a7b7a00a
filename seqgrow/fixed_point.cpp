#include "seqgrow/fixed_point.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace seqgrow {

namespace {

constexpr int max_decimals = 9;
constexpr std::uint64_t powers_of_ten[max_decimals + 1] = {1,      10,      100,      1000,      10000,
                                                           100000, 1000000, 10000000, 100000000, 1000000000};
constexpr int mantissa_bits = 64;  // of the x86 extended format
// frexp's exponent of a normal extended value is its biased exponent minus
// 16382.
constexpr int extended_exponent_mask = 0x7FFF;
constexpr int extended_frexp_bias = 16382;
constexpr long double fast_bound = 9223372036854775808.0L;  // 2^63

int format_with_library(char* out, long double x, int width, int decimals)
{
    return std::snprintf(out, fixed_point_max_length + static_cast<std::size_t>(width), "%*.*Lf", width, decimals, x);
}

}  // namespace

int format_fixed(char* out, long double x, int width, int decimals)
{
#if defined(__SIZEOF_INT128__)
    if (!(x >= 0 && x < fast_bound) || (x != 0 && !std::isnormal(x)) || decimals < 0 || decimals > max_decimals ||
        std::numeric_limits<long double>::digits != mantissa_bits || std::endian::native != std::endian::little)
        return format_with_library(out, x, width, decimals);
    __extension__ typedef unsigned __int128 wide;
    // x = m * 2^(e - 64) exactly; x * 10^d = n * 2^-s is rounded to the
    // nearest integer q, ties to even, as the C library rounds the exact value.
    std::uint64_t q = 0;
    if (x != 0) {
        // The extended format holds the 64-bit mantissa m with its leading
        // bit and the biased exponent: x = m * 2^(biased - 16383 - 63).
        std::uint64_t m = 0;
        std::uint16_t sign_and_exponent = 0;
        std::memcpy(&m, &x, sizeof m);
        std::memcpy(&sign_and_exponent, reinterpret_cast<const unsigned char*>(&x) + sizeof m,
                    sizeof sign_and_exponent);
        const int e = (sign_and_exponent & extended_exponent_mask) - extended_frexp_bias;
        const int s = mantissa_bits - e;  // at least 1, since x < 2^63
        const wide n = static_cast<wide>(m) * powers_of_ten[decimals];
        if (s < 128) {
            wide whole = n >> s;
            const wide rest = n - (whole << s);
            const wide half = static_cast<wide>(1) << (s - 1);
            if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
            q = static_cast<std::uint64_t>(whole);
        }
    }
    char digits[fixed_point_max_length];
    int length = 0;
    std::uint64_t integer_part = q / powers_of_ten[decimals];
    std::uint64_t fraction = q % powers_of_ten[decimals];
    for (int i = 0; i < decimals; ++i) {
        digits[length++] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    if (decimals > 0) digits[length++] = '.';
    do {
        digits[length++] = static_cast<char>('0' + integer_part % 10);
        integer_part /= 10;
    } while (integer_part != 0);
    const int padding = width > length ? width - length : 0;
    for (int i = 0; i < padding; ++i) out[i] = ' ';
    for (int i = 0; i < length; ++i) out[padding + i] = digits[length - 1 - i];
    return padding + length;
#else
    return format_with_library(out, x, width, decimals);
#endif
}

}  // namespace seqgrow
