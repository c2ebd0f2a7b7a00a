/*
 * Builds the line from left to right in one string that each helper appends to, so the order of
 * the calls is the order of the columns. A reported term above 1 gets a computed logarithm, a
 * smaller one a fixed text of the same width.
 */
#include "seqgrow/summary_line.h"

#include "seqgrow/log_line.h"
#include "tal/conversions.h"

using namespace platform;
using namespace numbers;

namespace seqgrow {

namespace {

constexpr unsigned start_padding = 6;
constexpr int index_width = 4;
constexpr int logarithm_width = 6;
constexpr int logarithm_decimals = 2;
// Two blanks, 4 for the index, one blank and 6 for the logarithm make 13; if either width changes,
// this must follow, or lines without the block shift their last column.
constexpr int largest_block_width = 13;
// The logarithm field of a last term below 2, whose logarithm is 0 or undefined.
constexpr const char* no_logarithm = "  0   ";

}  // namespace

std::string summary_line(const sequence_summary& summary)
{
    std::string line;
    tal_to_string(summary.start, start_padding, line);
    line += ' ';
    append_right_aligned(line, summary.reported_index, index_width);
    line += ' ';
    if (tal_compare(summary.reported_term, tal_one) <= 0) {
        line += no_logarithm;
    } else {
        append_fixed(line, decimal_logarithm(summary.reported_term), logarithm_width, logarithm_decimals);
    }
    line += "  ";
    if (summary.show_largest) {
        line += "  ";
        append_right_aligned(line, summary.largest_index, index_width);
        line += ' ';
        append_fixed(line, decimal_logarithm(summary.largest), logarithm_width, logarithm_decimals);
    } else {
        line.append(largest_block_width, ' ');
    }
    line += "  ";
    tal_append_decimal(summary.reported_term, line);
    return line;
}

}  // namespace seqgrow
