#include "formats/elf_extent.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_reader.h"
#include "tal/decimal_digits.h"

using namespace platform;
using namespace numbers;

namespace formats {

namespace {

// A line carries a factorization from its third digit run on.
constexpr int factored_runs = 3;
constexpr std::size_t scan_piece_size = 1 << 16;
constexpr std::uint64_t decimal_base = 10;

}  // namespace

bool elf_extent_scanner::at_line_start() const
{
    return cr_separates_.at_line_start() && cr_ends_line_.at_line_start();
}

bool elf_extent_scanner::feed_plain_line(const char* c, const char* line_end)
{
    // A CR just before the LF ends the line in both readings (the other
    // then ends an empty line): the CR LF line end of the programs' files.
    if (line_end != c && line_end[-1] == '\r') --line_end;
    // Without another CR or a NUL both readings see the same line: one
    // reading decides it for both.
    reading line;
    for (; c != line_end && line.runs < factored_runs; ++c) {
        const char ch = *c;
        if (ch == '\r' || ch == '\0') return false;
        if (is_decimal_digit(ch))
            line.digit(ch);
        else
            line.separator();
    }
    // The rest of the line changes nothing unless a CR ends a line in it.
    if (c != line_end && std::memchr(c, '\r', static_cast<std::size_t>(line_end - c)) != nullptr) return false;
    for (reading* r : {&cr_separates_, &cr_ends_line_}) {
        r->runs = line.runs;
        r->index = line.index;
        r->end_line();
    }
    return true;
}

void elf_extent_scanner::feed(std::string_view piece)
{
    const char* c = piece.data();
    const char* const end = c + piece.size();
    while (c != end) {
        if (at_line_start()) {
            const auto* line_end = static_cast<const char*>(std::memchr(c, '\n', static_cast<std::size_t>(end - c)));
            if (line_end != nullptr && feed_plain_line(c, line_end)) {
                c = line_end + 1;
                continue;
            }
        }
        if (cr_separates_.runs == factored_runs && cr_ends_line_.runs == factored_runs) {
            // Up to the next line end the rest of the line changes nothing.
            c = std::find_if(c, end, [](char x) { return x == '\n' || x == '\r'; });
            if (c == end) return;
        }
        const char ch = *c++;
        if (ch == '\0') continue;
        if (is_decimal_digit(ch)) {
            cr_separates_.digit(ch);
            cr_ends_line_.digit(ch);
        } else if (ch == '\n') {
            cr_separates_.end_line();
            cr_ends_line_.end_line();
        } else if (ch == '\r') {
            cr_separates_.separator();
            cr_ends_line_.end_line();
        } else {
            cr_separates_.separator();
            cr_ends_line_.separator();
        }
    }
}

void elf_extent_scanner::feed_rest(byte_reader& file)
{
    std::string piece(scan_piece_size, '\0');
    while (std::size_t n = file.read(piece.data(), piece.size())) feed(std::string_view(piece.data(), n));
    file.close();
}

void elf_extent_scanner::finish()
{
    cr_separates_.end_line();
    cr_ends_line_.end_line();
}

std::optional<std::uint64_t> elf_extent_scanner::last_factored() const
{
    const std::optional<std::uint64_t>& a = cr_separates_.last;
    const std::optional<std::uint64_t>& b = cr_ends_line_.last;
    if (!a || !b) return a ? a : b;
    return std::max(*a, *b);
}

void elf_extent_scanner::reading::digit(char ch)
{
    if (!in_run) {
        in_run = true;
        if (runs < factored_runs) ++runs;
    }
    if (runs == 1 && index != elf_index_beyond_reading) {
        const auto value = static_cast<std::uint64_t>(ch - '0');
        index = index > (elf_index_beyond_reading - value) / decimal_base ? elf_index_beyond_reading
                                                                          : index * decimal_base + value;
    }
}

void elf_extent_scanner::reading::end_line()
{
    if (runs >= factored_runs && (!last || index > *last)) last = index;
    runs = 0;
    in_run = false;
    index = 0;
}

}  // namespace formats
