#include "seqplot/xml_text.h"

namespace seqplot {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view ellipsis = "\xE2\x80\xA6";               // U+2026

// The length of the well-formed UTF-8 sequence that starts at `pos`, or 0
// when the bytes there are not one (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF).
std::size_t utf8_sequence_length(std::string_view s, std::size_t pos)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (pos + length > s.size()) return 0;
    if (byte(pos + 1) < low || byte(pos + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF) return 0;
    // U+FFFE and U+FFFF are not XML characters either.
    if (length == 3 && b0 == 0xEF && byte(pos + 1) == 0xBF && byte(pos + 2) >= 0xBE) return 0;
    return length;
}

bool is_xml_control_allowed(unsigned char c) { return c == '\t' || c == '\n' || c == '\r'; }

// The text with every byte that starts no well-formed character, and every
// control character XML does not allow, replaced by U+FFFD; with `entities`
// also & < > " ' replaced by their entities.
std::string clean_text(std::string_view text, bool entities)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto c = static_cast<unsigned char>(text[pos]);
        if (entities) switch (c) {
                case '&':
                    out += "&amp;";
                    ++pos;
                    continue;
                case '<':
                    out += "&lt;";
                    ++pos;
                    continue;
                case '>':
                    out += "&gt;";
                    ++pos;
                    continue;
                case '"':
                    out += "&quot;";
                    ++pos;
                    continue;
                case '\'':
                    out += "&apos;";
                    ++pos;
                    continue;
                default: break;
            }
        if (c < 0x20 && !is_xml_control_allowed(c)) {
            out += replacement_character;
            ++pos;
            continue;
        }
        std::size_t length = utf8_sequence_length(text, pos);
        if (length == 0) {
            out += replacement_character;
            ++pos;
            continue;
        }
        out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}

}  // namespace

std::string xml_escape(std::string_view text) { return clean_text(text, true); }

std::string well_formed_text(std::string_view text) { return clean_text(text, false); }

std::string shorten_text(std::string_view text, std::size_t most)
{
    // Positions where the characters begin; a byte that starts no
    // well-formed sequence counts as a character of its own.
    std::size_t count = 0, pos = 0, cut = 0;
    while (pos < text.size()) {
        if (count + 1 == most) cut = pos;
        std::size_t length = utf8_sequence_length(text, pos);
        pos += length == 0 ? 1 : length;
        ++count;
    }
    if (count <= most) return std::string(text);
    if (most == 0) return std::string();
    std::string out(text.substr(0, cut));
    out += ellipsis;
    return out;
}

}  // namespace seqplot
