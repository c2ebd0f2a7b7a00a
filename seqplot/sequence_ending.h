#pragma once
// How a sequence ended, for the legend. The .elf that seqgrow writes next
// to the .log tells it by its last line: a prime's term line (the next term
// is 1), a closing line with a cycle value (1184, 2620, 8128) or with the
// first term at or above the limit, the term line of index 65535 (the index
// bound), or a line cut after " = " (the term could not be factored: the
// sequence is open). Without an .elf the .log alone shows two endings: a
// last logarithm of 0 (the term 1) and the index 65536 (the index bound).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "seqplot/log_file.h"

namespace seqplot {

enum class ending_kind { unknown, reached_one, cycle, index_bound, limit, open };

struct sequence_ending {
    ending_kind kind = ending_kind::unknown;
    std::uint32_t index = 0;  // of the last term: 1, the cycle value, the open term ...
    std::string value;        // the cycle value, else ""
};

// The ending that the last non-blank line of an .elf shows; unknown for a
// line that is none of the endings (an .elf from elsewhere).
sequence_ending ending_from_elf_line(std::string_view line);

// The ending that the last point of a .log shows.
sequence_ending ending_from_log(const log_series& series);

// "ends in 1 at index 14", "cycle 1184 at index 2", "open at index 1834",
// "limit at index 26", "index bound 65535"; "" when unknown.
std::string ending_text(const sequence_ending& ending);

// The .elf beside a .log: the path with its final ".log" (any letter case)
// replaced by ".elf"; nothing when the path does not end in ".log".
std::optional<std::string> elf_path_beside(std::string_view log_path);

// The ending from the .elf beside the .log when that is a regular file,
// else from the .log itself. A failure to read the .elf ends the program
// with its DOS error number.
sequence_ending read_ending(std::string_view log_path, const log_series& series);

}  // namespace seqplot
