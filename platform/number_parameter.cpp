/*
 * Reads a number from left to right: blanks, a sign, then one of two digit readers, which must use
 * up all the remaining text. Both readers work in unsigned numbers, and the sign is applied only
 * after them. The caller's value is written last, once nothing can fail any more.
 */
#include "platform/number_parameter.h"

#include <cstddef>

namespace platform {

namespace {

constexpr std::uint32_t largest_decimal = 2147483647u;
constexpr int most_hex_digits = 8;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool read_decimal(std::string_view digits, std::uint32_t& magnitude)
{
    if (digits.empty()) return false;
    std::uint64_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        // Tested after each digit, so v never exceeds 21474836479 and cannot overflow, however
        // many digits follow.
        if (v > largest_decimal) return false;
    }
    magnitude = static_cast<std::uint32_t>(v);
    return true;
}

bool read_hexadecimal(std::string_view digits, std::uint32_t& pattern)
{
    // Leading zeros count towards the eight digits here, unlike in a decimal number.
    if (digits.empty() || digits.size() > most_hex_digits) return false;
    std::uint32_t v = 0;
    for (char c : digits) {
        int d = hex_digit_value(c);
        if (d < 0) return false;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    pattern = v;
    return true;
}

}  // namespace

bool read_number_parameter(std::string_view text, std::int32_t& value)
{
    std::size_t pos = 0;
    while (pos < text.size() && is_blank(text[pos])) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::uint32_t bits = 0;
    if (pos < text.size() && text[pos] == '$') {
        if (!read_hexadecimal(text.substr(pos + 1), bits)) return false;
    } else if (!read_decimal(text.substr(pos), bits)) {
        return false;
    }
    // Two's complement negation in unsigned arithmetic: "-$80000000" stays
    // the pattern 0x80000000, that is -2147483648.
    if (negative) bits = 0u - bits;
    // A '-' negates a pattern too: "-$FFFFFFFF" gives 0 - 0xFFFFFFFF, that is 1.
    value = static_cast<std::int32_t>(bits);
    return true;
}

}  // namespace platform
