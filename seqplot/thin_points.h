#pragma once
// Thinning a polyline to what shows at the chart's resolution, so that a
// sequence of 65536 terms gives a few thousand points, not 65536.

#include <cstdint>
#include <vector>

namespace seqplot {

// A point of the chart in tenths of a pixel, the precision the SVG is
// written with.
struct chart_point {
    std::int32_t x;
    std::int32_t y;
    friend bool operator==(const chart_point&, const chart_point&) = default;
};

constexpr std::int32_t tenths_per_pixel = 10;

// Of each run of consecutive points inside one pixel column (x / 10) it
// keeps the first, the highest, the lowest and the last, in their order;
// a line drawn through them covers the same pixels as the line through all.
// Then it drops repeated points, and points in the middle of a straight
// stretch (on the line from their predecessor to their successor, between
// the two), which a renderer draws alike.
std::vector<chart_point> thin_points(const std::vector<chart_point>& points);

}  // namespace seqplot
