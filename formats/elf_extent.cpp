#include "formats/elf_extent.h"

#include <algorithm>

#include "platform/byte_reader.h"

namespace {

// A line carries a factorization from its third digit run on.
constexpr int factored_runs = 3;
constexpr std::size_t scan_piece_size = 1 << 16;
constexpr std::uint64_t decimal_base = 10;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

void elf_extent_scanner::feed(std::string_view piece)
{
    const char* c = piece.data();
    const char* const end = c + piece.size();
    while (c != end) {
        if (cr_separates_.runs == factored_runs && cr_ends_line_.runs == factored_runs) {
            // Up to the next line end the rest of the line changes nothing.
            c = std::find_if(c, end, [](char x) { return x == '\n' || x == '\r'; });
            if (c == end)
                return;
        }
        const char ch = *c++;
        if (ch == '\0')
            continue;
        if (is_digit(ch)) {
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
    while (std::size_t n = file.read(piece.data(), piece.size()))
        feed(std::string_view(piece.data(), n));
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
    if (!a || !b)
        return a ? a : b;
    return std::max(*a, *b);
}

void elf_extent_scanner::reading::digit(char ch)
{
    if (!in_run) {
        in_run = true;
        if (runs < factored_runs)
            ++runs;
    }
    if (runs == 1 && index != elf_index_beyond_reading) {
        const auto value = static_cast<std::uint64_t>(ch - '0');
        index = index > (elf_index_beyond_reading - value) / decimal_base ? elf_index_beyond_reading
                                                                          : index * decimal_base + value;
    }
}

void elf_extent_scanner::reading::end_line()
{
    if (runs >= factored_runs && (!last || index > *last))
        last = index;
    runs = 0;
    in_run = false;
    index = 0;
}
