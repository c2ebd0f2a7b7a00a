/*
 * Checks that thinning a line drops points without changing the pixels it covers. Small hand-made
 * lines show what must stay: distant points, the ends, and turns on the same straight line. A long
 * random walk is then checked column by column against its thinned form, with two helpers that
 * test whether a point lies on the line. Coordinates are whole tenths of a pixel.
 */
#include "seqplot/thin_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

using namespace seqplot;

namespace {

TEST(thin_points, keeps_points_that_are_pixels_apart)
{
    const std::vector<chart_point> zigzag = {{0, 0}, {100, 50}, {200, 0}, {300, 70}, {400, 10}};
    EXPECT_EQ(thin_points(zigzag), zigzag);
    EXPECT_TRUE(thin_points({}).empty());
    const std::vector<chart_point> one = {{5, 5}};
    EXPECT_EQ(thin_points(one), one);
}

TEST(thin_points, reduces_straight_stretches_to_their_ends)
{
    std::vector<chart_point> flat, rising;
    for (int i = 0; i <= 65536; ++i) {
        // The x values span 5760 tenths, so about eleven successive points share each value. The
        // largest product, 65536 * 5760, still fits a 32-bit int.
        flat.push_back({640 + i * 5760 / 65536, 4000});
        rising.push_back({640 + i * 100, 4400 - i * 3});  // a straight line, pixels apart
    }
    EXPECT_EQ(thin_points(flat), (std::vector<chart_point>{flat.front(), flat.back()}));
    EXPECT_EQ(thin_points(rising), (std::vector<chart_point>{rising.front(), rising.back()}));
}

TEST(thin_points, keeps_a_turn_back_on_the_same_line)
{
    // All three points are on one vertical line, but keeping just the ends would draw 0 to 50 and
    // lose the stretch up to 100.
    const std::vector<chart_point> there_and_back = {{0, 0}, {0, 100}, {0, 50}};
    EXPECT_EQ(thin_points(there_and_back), there_and_back);
    const std::vector<chart_point> repeated = {{0, 0}, {0, 0}, {100, 100}, {100, 100}};
    EXPECT_EQ(thin_points(repeated), (std::vector<chart_point>{{0, 0}, {100, 100}}));
}

// Tells whether p is on the segment from a to b, ends included. A cross product of 0 puts p on the
// infinite line, and the box test then confines it to the segment. The products are formed in 64
// bits to avoid overflow.
bool lies_on(const chart_point& p, const chart_point& a, const chart_point& b)
{
    std::int64_t cross = std::int64_t(b.x - a.x) * (p.y - a.y) - std::int64_t(b.y - a.y) * (p.x - a.x);
    return cross == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// A line of one point has no segment, so it is compared directly; otherwise one segment containing
// p is enough.
bool lies_on_polyline(const chart_point& p, const std::vector<chart_point>& line)
{
    if (line.size() == 1) return p == line[0];
    for (std::size_t i = 1; i < line.size(); ++i)
        if (lies_on(p, line[i - 1], line[i])) return true;
    return false;
}

// A random walk of 65536 points over 576 pixel columns: at most four points
// per column remain, the ends stay, the kept points come in the walk's
// order, and the highest and lowest point of every column lie on the
// thinned line, so it covers the same pixels.
TEST(thin_points, keeps_each_columns_extremes_of_a_long_walk)
{
    const unsigned seed = 4711;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> step(-40, 41);
    std::vector<chart_point> walk;
    int y = 4000;
    for (int i = 0; i <= 65536; ++i) {
        y = std::clamp(y + step(rng), 440, 4400);
        walk.push_back({640 + static_cast<std::int32_t>(std::int64_t(i) * 5760 / 65536), y});
    }
    std::vector<chart_point> thin = thin_points(walk);
    // The last point falls at x = 6400, exactly on the start of one more column, hence 577 columns
    // and not 576.
    ASSERT_LE(thin.size(), 4u * 577u);
    EXPECT_EQ(thin.front(), walk.front());
    EXPECT_EQ(thin.back(), walk.back());

    std::map<std::int32_t, std::pair<chart_point, chart_point>> extremes;
    for (const chart_point& p : walk) {
        // The first point seen in a column starts as both its extremes. After that, first holds
        // the smallest y, which is the highest on the screen as y grows downwards, and second
        // holds the largest.
        auto [it, fresh] = extremes.try_emplace(p.x / tenths_per_pixel, p, p);
        if (p.y < it->second.first.y) it->second.first = p;
        if (p.y > it->second.second.y) it->second.second = p;
    }
    for (const auto& [column, high_low] : extremes)
        for (const chart_point& p : {high_low.first, high_low.second})
            ASSERT_TRUE(lies_on_polyline(p, thin))
                << "walk of seed " << seed << ": column " << column << " loses (" << p.x << "," << p.y << ")";

    // The search position never moves back, so each kept point has to be found at or after the one
    // before it. A point out of order, or one that is not in the walk, runs the search off the
    // end.
    std::size_t at = 0;
    for (const chart_point& p : thin) {
        while (at < walk.size() && !(walk[at] == p)) ++at;
        ASSERT_LT(at, walk.size()) << "walk of seed " << seed << ": out of order: (" << p.x << "," << p.y << ")";
    }
}

}  // namespace
