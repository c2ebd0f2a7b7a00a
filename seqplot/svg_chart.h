#pragma once
// The chart as an SVG document: lines ended by LF, coordinates in tenths of
// a pixel, one group titled by its name for each sequence.

#include <string>
#include <string_view>
#include <vector>

#include "seqplot/canvas.h"
#include "seqplot/chart.h"
#include "seqplot/log_file.h"

namespace seqplot {

class svg_canvas final : public canvas {
public:
    svg_canvas(int width, int height, std::string_view title);
    void line(double x1, double y1, double x2, double y2, const pen& p) override;
    void frame(double x, double y, double width, double height, const pen& p) override;
    void polyline(const std::vector<chart_point>& points, const pen& p) override;
    void dot(double x, double y, double radius, std::string_view colour) override;
    void ring(double x, double y, double radius, const pen& p) override;
    void text(double x, double y, std::string_view text, const text_style& s) override;
    void begin_sequence(std::string_view name) override;
    void end_sequence() override;
    // The finished document.
    std::string finish();

private:
    void append_pen(const pen& p);
    std::string out_;
};

std::string render_svg(const std::vector<chart_sequence>& sequences, const chart_options& options);

// The chart of whole series of the default size, without endings.
std::string render_chart(const std::vector<log_series>& series, std::string_view title);

}  // namespace seqplot
