/*
 * Lays out the start of a numbered line, the index field and then a term's digits. Both writers
 * build on format_index_prefix, so their columns agree. A term of valid length is composed in the
 * memory channel_put hands out; one with a broken length is written piece by piece.
 */
#include "formats/index_prefix.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "tal/channels.h"
#include "tal/conversions.h"
#include "tal/word_decimal.h"

using namespace platform;
using namespace numbers;

namespace formats {

std::size_t format_index_prefix(std::uint32_t index, char* field)
{
    constexpr std::string_view blanks = "         ";
    static_assert(blanks.size() == index_prefix_width);
    blanks.copy(field, blanks.size());
    const auto count = static_cast<std::size_t>(word_digit_count(index));
    // The digits end just before the pointer: for 564 count is 3, they fill field[1] to field[3],
    // the full stop lands in field[5], and the length is max(6, 9) = 9.
    put_word_digits(index, field + 1 + count);
    field[1 + count + 1] = '.';
    return std::max(1 + count + 2, static_cast<std::size_t>(index_prefix_width));
}

void write_index_prefix(std::uint32_t index)
{
    char field[index_prefix_capacity];
    const std::size_t length = format_index_prefix(index, field);
    channel_write(std::string_view(field, length));
}

namespace {

constexpr std::string_view head_end = " = ";

// The head of the line from `out` on; returns one past its end.
char* put_term_head(std::uint32_t index, tal_cref term, char* out)
{
    out += format_index_prefix(index, out);
    if (tal_limbs(term) <= word_tal_capacity) {
        out = append_word_digits(tal_to_word(term), out);
    } else {
        char digits[tal_max_digits];
        char* const end = digits + tal_max_digits;
        // The digits are right-aligned in the buffer, starting at first, so they have to be moved
        // to out.
        const char* first = tal_put_decimal(term, end);
        const auto count = static_cast<std::size_t>(end - first);
        std::memcpy(out, first, count);
        out += count;
    }
    head_end.copy(out, head_end.size());
    return out + head_end.size();
}

}  // namespace

void write_term_head(std::uint32_t index, tal_cref term)
{
    // Has to come first: the room reserved below is sized for at most tal_max_digits digits.
    if (!tal_has_valid_length(term)) {
        // tal_write gives the warning of a broken number.
        write_index_prefix(index);
        tal_write(term);
        channel_write(head_end);
        return;
    }
    constexpr std::size_t room = index_prefix_capacity + tal_max_digits + head_end.size();
    static_assert(room <= text_writer::max_reserve);
    channel_put(room, [index, term](char* out) { return put_term_head(index, term, out); });
}

}  // namespace formats
