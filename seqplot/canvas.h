#pragma once
// What a chart is drawn on: lines, dots and text in pixels of the picture,
// origin at the top left, y downwards. An SVG document and, when the build
// has cairo, a PNG picture implement it.

#include <string_view>
#include <vector>

#include "seqplot/thin_points.h"

namespace seqplot {

struct pen {
    std::string_view colour;  // "#rrggbb"
    double width;
    std::string_view dashes = "";  // "" for a solid line, else lengths: "6 3"
};

enum class text_anchor { start, middle, end };

struct text_style {
    double size;
    text_anchor anchor = text_anchor::start;
    bool bold = false;
    bool vertical = false;  // turned a quarter anticlockwise, read from below
    std::string_view colour = "#000000";
};

class canvas {
public:
    virtual ~canvas() = default;
    virtual void line(double x1, double y1, double x2, double y2, const pen& p) = 0;
    virtual void frame(double x, double y, double width, double height, const pen& p) = 0;
    // The line through points given in tenths of a pixel.
    virtual void polyline(const std::vector<chart_point>& points, const pen& p) = 0;
    virtual void dot(double x, double y, double radius, std::string_view colour) = 0;
    // A circle outline on a white disc, so that it shows on top of a line.
    virtual void ring(double x, double y, double radius, const pen& p) = 0;
    // Any bytes: what is not well-formed UTF-8 is shown as U+FFFD.
    virtual void text(double x, double y, std::string_view text, const text_style& s) = 0;
    // Brackets what is drawn for one sequence.
    virtual void begin_sequence(std::string_view name) = 0;
    virtual void end_sequence() = 0;
};

}  // namespace seqplot
