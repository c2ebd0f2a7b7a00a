#include "seqplot/thin_points.h"

#include <algorithm>
#include <cstddef>

namespace seqplot {

namespace {

std::int32_t column_of(const chart_point& p)
{
    // Floor division: a column boundary is the same on both sides of 0.
    std::int32_t q = p.x / tenths_per_pixel;
    return (p.x % tenths_per_pixel < 0) ? q - 1 : q;
}

// Whether b lies on the segment from a to c, strictly inside it in the
// direction of travel: then a -> b -> c draws the same as a -> c.
bool is_on_the_way(const chart_point& a, const chart_point& b, const chart_point& c)
{
    std::int64_t abx = b.x - a.x, aby = b.y - a.y;
    std::int64_t bcx = c.x - b.x, bcy = c.y - b.y;
    return abx * bcy - aby * bcx == 0 && abx * bcx + aby * bcy > 0;
}

void append_simplified(std::vector<chart_point>& out, const chart_point& p)
{
    if (!out.empty() && out.back() == p) return;
    if (out.size() >= 2 && is_on_the_way(out[out.size() - 2], out.back(), p)) {
        out.back() = p;
        return;
    }
    out.push_back(p);
}

}  // namespace

std::vector<chart_point> thin_points(const std::vector<chart_point>& points)
{
    std::vector<chart_point> out;
    std::size_t run = 0;
    while (run < points.size()) {
        std::int32_t column = column_of(points[run]);
        std::size_t end = run + 1, highest = run, lowest = run;
        while (end < points.size() && column_of(points[end]) == column) {
            // SVG's y grows downward: the highest point has the least y.
            if (points[end].y < points[highest].y) highest = end;
            if (points[end].y > points[lowest].y) lowest = end;
            ++end;
        }
        std::size_t kept[] = {run, highest, lowest, end - 1};
        std::sort(std::begin(kept), std::end(kept));
        std::size_t previous = points.size();
        for (std::size_t k : kept) {
            if (k != previous) append_simplified(out, points[k]);
            previous = k;
        }
        run = end;
    }
    return out;
}

}  // namespace seqplot
