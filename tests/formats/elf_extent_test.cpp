// How far the factorizations of an .elf go: the lines that count, and a
// scan that does not depend on how the text is cut into pieces.

#include "formats/elf_extent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "tests/platform/scratch_directory.h"

using namespace platform;
using namespace formats;

namespace {

std::optional<std::uint64_t> scan(const std::string& text, std::size_t piece)
{
    elf_extent_scanner scanner;
    for (std::size_t i = 0; i < text.size(); i += piece) scanner.feed(std::string_view(text).substr(i, piece));
    scanner.finish();
    return scanner.last_factored();
}

// The text in UTF-16, little or big endian, behind a prefix of raw bytes.
std::string utf16le(const std::string& prefix, const std::string& ascii)
{
    std::string out = prefix;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::string utf16be(const std::string& ascii)
{
    std::string out;
    for (char c : ascii) {
        out += '\0';
        out += c;
    }
    return out;
}

struct extent_case {
    const char* what;
    std::string text;
    std::optional<std::uint64_t> last;
};

TEST(ElfExtent, LinesThatCarryAFactorization)
{
    const std::optional<std::uint64_t> none;
    const extent_case cases[] = {
        {"an empty file", "", none},
        {"the empty line of the start value 0", "\r\n", none},
        {"term lines", " 0 .     10 = 2 * 5\r\n 1 .     8 = 2^3\r\n 2 .     7 = 7\r\n", 2},
        {"a closing line has no factorization",
         " 0 .     1064 = 2^3 * 7 * 19\r\n 1 .     1336 = 2^3 * 167\r\n 2 .     1184\r\n", 1},
        {"an unfinished line has none", " 0 .     12 = 2^2 * 3\r\n 1 .     16 = \r\n", 0},
        {"a lone unfinished line", " 0 .     12 = ", none},
        {"LF line ends, no final line end", " 0 .     10 = 2 * 5\n 1 .     8 = 2^3", 1},
        {"other spacing", "3.   12=2^2*3\n", 3},
        {"the largest index counts, wherever it stands", " 7 .     6 = 2 * 3\r\n 2 .     6 = 2 * 3\r\n", 7},
        {"leading zeros", " 0042 .  6 = 2 * 3\r\n", 42},
        {"the bound and the closing line after it", " 65535 . 6 = 2 * 3\r\n 65536 . 6\r\n", 65535},
        {"a factored line beyond the bound", " 65535 . 6 = 2 * 3\r\n 65536 . 6 = 2 * 3\r\n", 65536},
        {"an index beyond 64 bits", " 99999999999999999999999 . 6 = 2 * 3\r\n", elf_index_beyond_reading},
        {"the largest 64-bit index", " 18446744073709551614 . 6 = 2 * 3\r\n", UINT64_MAX - 1},
        // A CR within a line may be a separator or a line end: the reading
        // that goes further counts.
        {"a CR alone may end a line", " 5 .\r 6 = 2 * 3\r\n", 6},
        {"CR-only line ends", " 0 .     10 = 2 * 5\r 1 .     8 = 2^3\r 2 .     7 = 7\r 3 .     1\r", 2},
        {"a UTF-8 byte-order mark", "\xEF\xBB\xBF 0 .     10 = 2 * 5\r\n 1 .     8 = 2^3\r\n", 1},
        {"a tail of NUL bytes", " 0 .     10 = 2 * 5\r\n 1 .     8 = 2^3\r\n" + std::string(100, '\0'), 1},
        {"UTF-16LE with its byte-order mark", utf16le("\xFF\xFE", " 488 .  6 = 2 * 3\r\n 489 .  6 = 2 * 3\r\n"), 489},
        {"UTF-16BE", utf16be(" 488 .  6 = 2 * 3\n 489 .  6 = 2 * 3\n"), 489},
    };
    for (const extent_case& c : cases) {
        for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{1000}})
            EXPECT_EQ(scan(c.text, piece), c.last) << c.what << ", pieces of " << piece;
    }
}

// A long file with a line of megabytes: the file scan finds the same as
// the scanner, and the long line's index counts.
TEST(ElfExtent, ScansAFile)
{
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += ' ';
        text += std::to_string(i);
        text += " .     6 = 2 * 3\r\n";
    }
    std::string factors;
    while (factors.size() < (3u << 20)) factors += " * 2";
    text += " 3000 .  1 = 1" + factors + "\r\n 3001 .  7\r\n";
    scratch_directory dir;
    dir.write("t.elf", text);
    byte_reader file(dir.path("t.elf"));
    elf_extent_scanner scanner;
    scanner.feed_rest(file);
    scanner.finish();
    EXPECT_EQ(scanner.last_factored(), std::optional<std::uint64_t>(3000));
}

// Whole lines are read at once where they allow it and character by
// character where a CR, a NUL or a piece boundary interferes: random texts of
// the characters that matter give the same extent however they are cut.
TEST(ElfExtent, SameExtentForEveryCut)
{
    const char alphabet[] = {'0', '1', '7', '9', ' ', '.', '=', '*', '^', '\r', '\n', '\n', '\0', 'x'};
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 200);
        for (int i = 0; i < length; ++i) text += alphabet[random() % sizeof alphabet];
        const std::optional<std::uint64_t> by_character = scan(text, 1);
        for (std::size_t piece : {std::size_t{3}, std::size_t{17}, text.size() + 1})
            ASSERT_EQ(scan(text, piece), by_character) << "round " << round << " piece " << piece;
    }
}

}  // namespace
