#pragma once
// The chart as a PNG picture, drawn with cairo when the build has it
// (CMake option SEQTOOLS_PNG).

#include <string>
#include <vector>

#include "seqplot/chart.h"

namespace seqplot {

// Whether this build writes PNG pictures.
bool png_output_built_in();

// Draws the chart and writes it to `path`; a failed file operation ends the
// program with its DOS error number. Only called when png_output_built_in().
void write_png_chart(const std::string& path, const std::vector<chart_sequence>& sequences,
                     const chart_options& options);

}  // namespace seqplot
