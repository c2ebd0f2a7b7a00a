#pragma once
// The line chart of the sequences: the logarithm of each term against its
// index, on an index axis and an axis of digits, with one line per
// sequence in a colour of its own, a ring at its largest term and a dot at
// its last, and a legend of the names and endings on the right (left out
// for a single sequence, whose ending goes under the title).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "seqplot/canvas.h"
#include "seqplot/log_file.h"

namespace seqplot {

constexpr int default_chart_width = 800;
constexpr int default_chart_height = 500;
constexpr int smallest_chart_width = 480;
constexpr int largest_chart_width = 4000;
constexpr int smallest_chart_height = 320;
constexpr int largest_chart_height = 3000;

// The indexes drawn: from `from` to `to`, both included; an end that is
// not given follows the data.
struct index_range {
    std::optional<std::uint32_t> from, to;
    bool contains(std::uint32_t index) const { return (!from || index >= *from) && (!to || index <= *to); }
};

// One sequence as the chart shows it.
struct chart_sequence {
    std::string name;
    std::string ending;                // how it ended; "" when unknown
    std::vector<log_point> points;     // those inside the range, in file order
    bool ends_inside = false;          // its last term is inside the range
    std::optional<log_point> largest;  // its largest term, when inside the range
};

// The largest term is taken after the start value, as seqgrow's summary
// takes it; of equal ones the first.
chart_sequence chart_sequence_of(const log_series& series, std::string ending, const index_range& range);

struct chart_options {
    int width = default_chart_width;
    int height = default_chart_height;
    std::string title;
    index_range range;
};

// "Aliquot sequence <name>" for one sequence, "Aliquot sequences" for more.
std::string default_title(const std::vector<chart_sequence>& sequences);

// Draws the whole chart. Sequences without points draw nothing and are
// left out of the legend.
void draw_chart(const std::vector<chart_sequence>& sequences, const chart_options& options, canvas& c);

}  // namespace seqplot
