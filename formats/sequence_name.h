#pragma once
// What start value the name of a sequence's file stands for. A sequence is
// kept under its start value in decimal ("564.alq", also "0564.alq") or
// under the name the central database gives its downloads, "alq_" and the
// start value ("alq_564.elf", the prefix in any letter case, as from a DOS
// disk). Any other name is no sequence: it has no start value, and nothing
// is written for it.

#include <cstdint>
#include <string>
#include <string_view>

namespace formats {

// The extensions of a sequence's files, in lower case: the packed terms,
// the terms with their factorizations, and the terms' logarithms.
constexpr std::string_view alq_extension = ".alq";
constexpr std::string_view elf_extension = ".elf";
constexpr std::string_view log_extension = ".log";

// The decimal digits of the start value that a base name (a file name
// without its extension and directory) stands for: the name itself when it
// is all decimal digits, the part behind "alq_" when that is; empty when the
// name is no sequence.
std::string_view start_value_digits(std::string_view base_name);

bool is_sequence_name(std::string_view base_name);

// Whether the name is a sequence whose start value lies in low .. high, both
// inclusive. A start value beyond 2147483647 lies above every interval.
bool start_value_in(std::string_view base_name, std::int32_t low, std::int32_t high);

// The name without a final extension such as ".alq" (given in lower case),
// matched in any letter case; a name without it is returned whole.
std::string_view without_extension(std::string_view name, std::string_view extension);

// The part of a path behind its last '/'.
std::string_view file_part(std::string_view path);

// The screen line for a name that is no sequence:
// "Sequence abc skipped: its name is no start value."
std::string skipped_name_line(std::string_view base_name);

}  // namespace formats
