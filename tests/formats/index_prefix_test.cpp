/*
 * Checks the text at the head of a line: the fixed-width index field, then the term and " = ". The
 * field is tested as a returned string and as output through the global channels, where
 * text_writer objects on temporary files take the place of what was there. Those tests save the
 * channel slots and the count, write, put them back, close the writers and then compare the files'
 * bytes. The last test holds write_term_head to what the separate writing calls give.
 */
#include "formats/index_prefix.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/text_file.h"
#include "tal/channels.h"
#include "tal/conversions.h"
#include "tal/tal.h"

using namespace platform;
using namespace numbers;
using namespace formats;

namespace {

std::string field_of(std::uint32_t index)
{
    // The length that format_index_prefix returns marks the end of the text, so the string is
    // built from pointer and length and needs no terminating zero.
    char field[index_prefix_capacity];
    return std::string(field, format_index_prefix(index, field));
}

TEST(IndexPrefix, NineCharactersForEveryIndex)
{
    EXPECT_EQ(field_of(0), " 0 .     ");
    EXPECT_EQ(field_of(3), " 3 .     ");
    EXPECT_EQ(field_of(10), " 10 .    ");
    EXPECT_EQ(field_of(999), " 999 .   ");
    EXPECT_EQ(field_of(1000), " 1000 .  ");
    EXPECT_EQ(field_of(65535), " 65535 . ");
    // The largest index still fits: one blank, five digits, " ." and one closing blank make nine
    // characters.
    EXPECT_EQ(field_of(largest_line_index), " 65536 . ");
    for (std::uint32_t i = 0; i <= largest_line_index; ++i) {
        const std::string f = field_of(i);
        ASSERT_EQ(f.size(), 9u) << "index " << i;
        const std::string digits = std::to_string(i);
        std::string expected = " ";
        expected += digits;
        expected += " .";
        // The blank, the digits, " ." and the padding add up to 1 + d + 2 + (6 - d) = 9. For 10
        // that means four blanks of padding, for 65535 one.
        expected.append(6 - digits.size(), ' ');
        ASSERT_EQ(f, expected) << "index " << i;
    }
}

TEST(IndexPrefix, WritesToEveryChannel)
{
    // A random suffix keeps runs that share the temporary directory from writing to each other's
    // files.
    static std::mt19937_64 names{std::random_device{}()};
    const auto dir = std::filesystem::temp_directory_path();
    const std::string a = (dir / ("index-prefix-a-" + std::to_string(names()))).string();
    const std::string b = (dir / ("index-prefix-b-" + std::to_string(names()))).string();
    {
        text_writer first(a), second(b);
        text_writer* saved[channel_slots];
        // The channels are global, so the whole table and the count are saved and put back before
        // the writers go out of scope; otherwise slots 0 and 1 would point to destroyed objects.
        std::copy(channels, channels + channel_slots, saved);
        const int saved_count = channel_count;
        channels[0] = &first;
        channels[1] = &second;
        channel_count = 2;
        write_index_prefix(7);
        write_index_prefix(12345);
        // With the count at 1 the second writer stays in its slot but gets nothing more, so file b
        // ends after 12345.
        channel_count = 1;
        write_index_prefix(1);
        std::copy(saved, saved + channel_slots, channels);
        channel_count = saved_count;
        first.close();
        second.close();
    }
    auto contents = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    };
    EXPECT_EQ(contents(a), " 7 .      12345 .  1 .     ");
    EXPECT_EQ(contents(b), " 7 .      12345 . ");
    std::remove(a.c_str());
    std::remove(b.c_str());
}

// The whole head of a line in one piece, byte for byte what the index
// field, the term and " = " written one by one give: short and long terms,
// the word boundaries, the widest term and an index beyond the field.
TEST(IndexPrefix, TermHeadInOnePieceAsInThree)
{
    static std::mt19937_64 names{std::random_device{}()};
    const auto dir = std::filesystem::temp_directory_path();
    const std::string whole = (dir / ("term-head-whole-" + std::to_string(names()))).string();
    const std::string pieces = (dir / ("term-head-pieces-" + std::to_string(names()))).string();
    // All nines, one digit fewer than tal_max_digits.
    std::string widest(static_cast<std::size_t>(tal_max_digits) - 1, '9');
    // 18446744073709551615 is 2^64 - 1, the next one 2^64, and the 39-digit one 2^128.
    const std::string terms[] = {
        "1",   "9", "10", "18446744073709551615", "18446744073709551616", "340282366920938463463374607431768211456",
        widest};
    // 1234567 has seven digits and with its blanks and dot cannot fit into nine characters.
    const std::uint32_t indexes[] = {0, 7, 65535, largest_line_index, 1234567};
    {
        text_writer one(whole), three(pieces);
        text_writer* saved[channel_slots];
        std::copy(channels, channels + channel_slots, saved);
        const int saved_count = channel_count;
        channel_count = 1;
        for (const std::string& text : terms) {
            tal t;
            ASSERT_TRUE(try_string_to_tal(text, t)) << text;
            for (std::uint32_t index : indexes) {
                // The count stays 1, so swapping slot 0 sends each form to its own file.
                channels[0] = &one;
                write_term_head(index, t);
                channels[0] = &three;
                write_index_prefix(index);
                tal_write(t);
                channel_write(" = ");
            }
        }
        std::copy(saved, saved + channel_slots, channels);
        channel_count = saved_count;
        one.close();
        three.close();
    }
    auto contents = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    };
    const std::string expected = contents(pieces);
    // Two empty files would also be equal; this makes sure that a known head was really written.
    EXPECT_NE(expected.find(" 65536 . 18446744073709551616 = "), std::string::npos);
    EXPECT_EQ(contents(whole), expected);
    std::remove(whole.c_str());
    std::remove(pieces.c_str());
}

}  // namespace
