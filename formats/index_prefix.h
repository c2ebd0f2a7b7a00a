#pragma once
// The index field that begins every .elf line: a blank, the index, a blank
// and a full stop, then blanks up to 9 characters, so that the term always
// begins in column 10 (" 3 .     ", " 12345 . ").

#include <cstddef>
#include <cstdint>

#include "formats/expansion_stops.h"
#include "tal/tal.h"

namespace formats {

constexpr int index_prefix_width = 9;
// Term indexes run to last_term_index; a closing line may carry the next.
constexpr std::uint32_t largest_line_index = last_term_index + 1;

// Writes the index field of `index` into field and returns its length, 9 for
// every index up to 65536 (a wider index is written in full, without blanks
// behind the full stop). field holds at least index_prefix_capacity chars.
constexpr std::size_t index_prefix_capacity = 16;
std::size_t format_index_prefix(std::uint32_t index, char* field);

// Writes the index field to every channel, without a line end.
void write_index_prefix(std::uint32_t index);

// Writes the head of a term's .elf line to every channel in one piece: the
// index field, the term's digits and " = ".
void write_term_head(std::uint32_t index, numbers::tal_cref term);

}  // namespace formats
