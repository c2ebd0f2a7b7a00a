/*
 * Builds a quoted JSON string in one pass over the bytes of the text. ASCII bytes are escaped or
 * copied one at a time; a byte from 0x80 up is first measured as the start of a UTF-8 sequence,
 * and that length decides between copying the sequence whole and escaping the single byte. No
 * input is rejected, and an empty one gives just the two quotes.
 */
#include "seqcheck/json_text.h"

#include <cstddef>
#include <cstdint>

namespace seqcheck {

namespace {

constexpr unsigned char first_printable = 0x20;
constexpr unsigned char delete_character = 0x7f;
constexpr unsigned char first_non_ascii = 0x80;
constexpr char hex_digits[] = "0123456789abcdef";

void append_code_point_escape(std::string& out, unsigned char byte)
{
    out += "\\u00";
    out += hex_digits[byte >> 4];
    out += hex_digits[byte & 0x0f];
}

bool is_continuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

// The length of the valid UTF-8 sequence at text[i], or 0 when there is none
// (overlong forms, surrogates and values above U+10FFFF are not valid).
std::size_t utf8_length(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t value = 0;
    std::uint32_t smallest = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        value = lead & 0x1fu;
        smallest = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        value = lead & 0x0fu;
        smallest = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        value = lead & 0x07u;
        smallest = 0x10000;
    } else {
        return 0;
    }
    // Comes before the loop, which would otherwise read past the end of a sequence cut short.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if (!is_continuation(byte(i + k))) return 0;
        value = (value << 6) | (byte(i + k) & 0x3fu);
    }
    const bool surrogate = value >= 0xd800 && value <= 0xdfff;
    // Well-formed bytes are not enough: e0 80 80 yields 0, below 0x800, and ed a0 80 yields the
    // surrogate 0xd800.
    if (value < smallest || surrogate || value > 0x10ffff) return 0;
    return length;
}

}  // namespace

std::string json_string(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= first_non_ascii) {
            const std::size_t length = utf8_length(text, i);
            if (length == 0) {
                append_code_point_escape(out, c);
                ++i;
            } else {
                out.append(text, i, length);
                i += length;
            }
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < first_printable || c == delete_character) {
            append_code_point_escape(out, c);
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
    return out;
}

}  // namespace seqcheck
