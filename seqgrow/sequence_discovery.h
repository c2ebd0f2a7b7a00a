#pragma once
// Choosing the sequences to expand: .alq files in the current directory and
// in its subdirectory seqs/, found in natural order of their names. Each
// routine is one run: a sequence found in both places writes the same .elf
// twice, and the second expansion replaces the first one's file as it is.

#include <string_view>

#include "platform/text_file.h"

constexpr std::string_view current_directory = "";
constexpr std::string_view sequence_directory = "seqs/";

// Every sequence in seqs/, then every one in the current directory.
void expand_all(text_writer& seqstat);

// The first sequence matching name (wildcards allowed) in the current
// directory, or else in seqs/; "Sequence not found" when there is none. A
// directory part of name is kept as part of the prefix.
void expand_one(std::string_view name, text_writer& seqstat);

// Every sequence whose base name reads as a number in [low, high] (the bounds
// in either order), in the current directory and then in seqs/. Returns
// false after "Illegal parameter" when a bound is not a number.
bool expand_interval(std::string_view low_text, std::string_view high_text, text_writer& seqstat);
