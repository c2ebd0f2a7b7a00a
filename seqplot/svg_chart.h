#pragma once
// The line chart of log10(term) against index, as an SVG document of
// 800 x 500 pixels: a title, a framed plot area with nice ticks and grid
// lines, one line per sequence in a colour of its own with a dot at its
// last term, and a legend of the names on the right.

#include <string>
#include <string_view>
#include <vector>

#include "seqplot/log_file.h"

constexpr int chart_width = 800;
constexpr int chart_height = 500;

// "Aliquot sequence <name>" for one sequence, "Aliquot sequences" for more.
std::string default_title(const std::vector<log_series>& series);

// The whole SVG document, lines ended by LF. Series without points draw
// nothing and are left out of the legend.
std::string render_chart(const std::vector<log_series>& series, std::string_view title);
