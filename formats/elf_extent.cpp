#include "formats/elf_extent.h"

#include <cstring>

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
        if (runs_ == factored_runs) {
            // The rest of the line changes nothing.
            const void* line_end = std::memchr(c, '\n', static_cast<std::size_t>(end - c));
            if (line_end == nullptr)
                return;
            c = static_cast<const char*>(line_end);
        }
        const char ch = *c++;
        if (ch == '\n') {
            end_line();
            continue;
        }
        if (!is_digit(ch)) {
            in_run_ = false;
            continue;
        }
        if (!in_run_) {
            in_run_ = true;
            ++runs_;
        }
        if (runs_ == 1 && index_ != elf_index_beyond_reading) {
            const auto digit = static_cast<std::uint64_t>(ch - '0');
            index_ = index_ > (elf_index_beyond_reading - digit) / decimal_base
                         ? elf_index_beyond_reading
                         : index_ * decimal_base + digit;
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
    end_line();
}

void elf_extent_scanner::end_line()
{
    if (runs_ >= factored_runs && (!last_ || index_ > *last_))
        last_ = index_;
    runs_ = 0;
    in_run_ = false;
    index_ = 0;
}
