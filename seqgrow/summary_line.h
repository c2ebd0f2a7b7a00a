#pragma once
// The summary line of one expanded sequence, on the screen and in
// seqstat.dat:
//   start value padded with blanks to a multiple of 6, " ", reported index
//   in 4, " ", log10 of the reported term with 2 decimals in 6, "  ", the
//   largest block (two blanks, the largest term's index in 4, " ", its log10
//   in 6; or 13 blanks), "  ", the reported term's digits.
// "    10    2   0.85       1   0.90  7"

#include <cstdint>
#include <string>

#include "tal/tal.h"

namespace seqgrow {

struct sequence_summary {
    numbers::tal_cref start;
    std::uint32_t reported_index;
    numbers::tal_cref reported_term;
    // False leaves the largest block blank.
    bool show_largest;
    std::uint32_t largest_index;
    numbers::tal_cref largest;
};

// The whole line, without line end. It is never cut, however long the
// numbers are.
std::string summary_line(const sequence_summary& summary);

}  // namespace seqgrow
