/*
 * Checks the two text helpers of the chart with tables of inputs and outputs. Escaping must turn
 * arbitrary bytes into well-formed XML text, and shortening must respect character boundaries in
 * UTF-8.
 */
#include "seqplot/xml_text.h"

#include <gtest/gtest.h>

using namespace seqplot;

namespace {

TEST(xml_escape, makes_any_bytes_well_formed_text)
{
    // The bytes EF BF BD encode U+FFFD, the replacement character. Each bad byte is replaced on
    // its own, so a three-byte surrogate gives three of them. The string with a NUL needs its
    // explicit length, as it would otherwise end at the NUL.
    const std::pair<std::string, std::string> cases[] = {
        {"276", "276"},
        {"a&b", "a&amp;b"},
        {"<svg>", "&lt;svg&gt;"},
        {"say \"x\" 'y'", "say &quot;x&quot; &apos;y&apos;"},
        {"&amp;", "&amp;amp;"},
        {"tab\there", "tab\there"},
        {std::string("nul\0x", 5), "nul\xEF\xBF\xBDx"},
        {"bell\x07 esc\x1b", "bell\xEF\xBF\xBD esc\xEF\xBF\xBD"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},                                            // é, well-formed
        {"\xE2\x80\xA6\xF0\x9F\x93\x88", "\xE2\x80\xA6\xF0\x9F\x93\x88"},          // … and a 4-byte one
        {"latin1 caf\xE9", "latin1 caf\xEF\xBF\xBD"},                              // a lone Latin-1 byte
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong '/'
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // a surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // > U+10FFFF
        {"\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // U+FFFF
        {"cut \xE2\x80", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},                          // a sequence cut short
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(xml_escape(text), escaped) << text;
}

TEST(shorten_text, cuts_whole_characters_and_marks_the_cut)
{
    const std::string ellipsis = "\xE2\x80\xA6";
    // The limit counts characters, not bytes, and the ellipsis takes up one of them: 15 digits cut
    // to 14 leave 13 digits and the ellipsis, and a limit of 1 leaves the ellipsis alone. A text
    // of exactly the limit is not touched.
    const struct {
        std::string text;
        std::size_t most;
        std::string expected;
    } cases[] = {
        {"276", 14, "276"},
        {"12345678901234", 14, "12345678901234"},
        {"123456789012345", 14, std::string("1234567890123") + ellipsis},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 3, "\xC3\xA9\xC3\xA9\xC3\xA9"},  // 3 characters, 6 bytes
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, std::string("\xC3\xA9\xC3\xA9") + ellipsis},
        {"abc", 1, ellipsis},
        {"", 5, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(shorten_text(c.text, c.most), c.expected) << c.text << " to " << c.most;
}

}  // namespace
