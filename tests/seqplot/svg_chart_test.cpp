/*
 * Checks the SVG charts by searching the produced text for elements, labels and attributes. Test
 * series go either straight to render_chart, or through chart_sequence_of, which cuts them to an
 * index range and picks the marks, and then to render_svg with explicit options. The cases cover
 * the document frame, colours and legend, escaping, endings, size, drawing order and the size of
 * the output for very long sequences.
 */
#include "seqplot/svg_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

using namespace seqplot;

namespace {

// Makes a series with indexes from 0 and no gaps. The sine puts a ripple on the straight rise, so
// the points are not all on one line, and with the non-negative slopes used here the values stay
// at 1 or above.
log_series series_of(std::string name, std::size_t count, double slope)
{
    log_series s{std::move(name), {}};
    for (std::size_t i = 0; i < count; ++i)
        s.points.push_back({static_cast<std::uint32_t>(i), 2 + slope * i + std::sin(i * 0.1)});
    return s;
}

// Counts occurrences by restarting the search one character after each match.
std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(render_chart, is_an_svg_document_of_800_by_500)
{
    std::string svg = render_chart({series_of("276", 434, 0.08)}, "Aliquot sequence 276");
    // Searching backwards from position 0 can only match at the very start, so this tests a prefix
    // without scanning the document.
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
    EXPECT_NE(svg.find("width=\"800\" height=\"500\" viewBox=\"0 0 800 500\""), std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    EXPECT_EQ(svg.find('\r'), std::string::npos);
    EXPECT_NE(svg.find(">index</text>"), std::string::npos);
    EXPECT_NE(svg.find(">digits</text>"), std::string::npos);
    EXPECT_NE(svg.find(">Aliquot sequence 276</text>"), std::string::npos);
    EXPECT_EQ(count_of(svg, "<polyline"), 1u);
    // The line's group: the line, a ring at the largest term, a dot at the last.
    std::string group = svg.substr(svg.find("<g><title>276</title>"));
    group = group.substr(0, group.find("</g>"));
    EXPECT_EQ(count_of(group, "<polyline"), 1u);
    EXPECT_EQ(count_of(group, "<circle"), 2u);
    // x ticks 0 .. 450 by 50, y ticks 1, 5, 10 .. 40 digits
    EXPECT_NE(svg.find(">450</text>"), std::string::npos);
    EXPECT_NE(svg.find(">40</text>"), std::string::npos);
}

TEST(render_chart, gives_each_sequence_its_own_colour_and_legend_entry)
{
    std::vector<log_series> many;
    for (int k = 0; k < 10; ++k) many.push_back(series_of(std::to_string(1000 + k), 50 + k, 0.1 * k));
    std::string svg = render_chart(many, "Aliquot sequences");
    EXPECT_EQ(count_of(svg, "<polyline"), 10u);
    std::set<std::string> colours;
    for (std::size_t at = svg.find("<polyline stroke=\""); at != std::string::npos;
         at = svg.find("<polyline stroke=\"", at + 1))
        colours.insert(svg.substr(at + 18, 7));
    EXPECT_EQ(colours.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        // The closing text tag is part of the search, because the same name also appears in a
        // title element of the line's group.
        std::string label = ">";
        label += std::to_string(1000 + k);
        label += "</text>";
        EXPECT_NE(svg.find(label), std::string::npos) << k;
    }
    EXPECT_NE(svg.find(">Aliquot sequences</text>"), std::string::npos);
}

TEST(render_chart, folds_a_long_legend_and_dashes_repeated_colours)
{
    std::vector<log_series> many;
    // Forty sequences exceed both the legend and the colours: every line is still drawn, but 20
    // names are folded into one entry, and dashes tell lines of the same colour apart.
    for (int k = 0; k < 40; ++k) many.push_back(series_of(std::to_string(k), 20, 0.05 * k));
    std::string svg = render_chart(many, "forty");
    EXPECT_EQ(count_of(svg, "<polyline"), 40u);
    EXPECT_NE(svg.find(">+ 20 more</text>"), std::string::npos);
    EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);
}

TEST(render_chart, escapes_names_and_titles)
{
    // The name goes into a title element and the title into a text element, so an unescaped < or &
    // in either would break the document.
    std::string svg = render_chart({series_of("a<b&\"c\"", 5, 1)}, "T & <x>");
    EXPECT_EQ(svg.find("a<b"), std::string::npos);
    EXPECT_NE(svg.find("a&lt;b&amp;&quot;c&quot;"), std::string::npos);
    EXPECT_NE(svg.find("T &amp; &lt;x&gt;"), std::string::npos);
}

TEST(render_chart, leaves_out_empty_series_and_shows_a_single_point_as_a_dot)
{
    std::vector<log_series> s = {{"empty", {}}, {"7", {{0, 0.8451}}}};
    std::string svg = render_chart(s, "t");
    EXPECT_EQ(count_of(svg, "<polyline"), 0u);
    // The circle must follow the title directly, which shows that a single point gets no line and
    // just one mark. The next check finds no further circle after the group.
    std::size_t group = svg.find("<g><title>7</title>\n<circle");
    EXPECT_NE(group, std::string::npos);
    EXPECT_EQ(svg.find("<circle", svg.find("</g>", group)), std::string::npos);
    EXPECT_EQ(svg.find(">empty<"), std::string::npos);
    // A chart without data has no range to build its axes from and must still be rendered.
    EXPECT_NO_THROW(render_chart({}, "nothing"));
}

// The whole index range of a sequence (65536 terms) stays small: the
// points are thinned to the chart's pixel columns.
TEST(render_chart, stays_small_for_the_longest_sequences)
{
    std::mt19937 rng(99);
    // The steps average slightly above zero, so the walk drifts upwards, and the clamp at 0 below
    // keeps the logarithms from going negative.
    std::uniform_real_distribution<double> step(-0.2, 0.21);
    log_series walk{"walk", {}}, flat{"6", {}};
    double v = 2;
    for (std::uint32_t i = 0; i <= 65536; ++i) {
        v = std::max(0.0, v + step(rng));
        walk.points.push_back({i, v});
        flat.points.push_back({i, 0.7782});
    }
    std::string svg = render_chart({walk, flat}, "long");
    // Two series of 65537 points fit the bound only if most points are dropped: it allows less
    // than half a byte for each.
    EXPECT_LT(svg.size(), 60000u);
}

// Makes a sequence with nothing but a name, which is enough for default_title.
chart_sequence named(std::string name)
{
    chart_sequence s;
    s.name = std::move(name);
    return s;
}

TEST(default_title, names_a_single_sequence)
{
    EXPECT_EQ(default_title({named("564")}), "Aliquot sequence 564");
    EXPECT_EQ(default_title({named("564"), named("276")}), "Aliquot sequences");
}

// Only the terms inside the indexes chosen are drawn; the largest term and
// the end are marked only when they lie inside.
TEST(chart_sequence_of, keeps_the_points_and_marks_inside_the_range)
{
    // The start value 5.0 is the highest of all and the value 4.0 occurs twice, so the marked term
    // shows both that index 0 is left out and how ties are settled.
    log_series s{"x", {{0, 5.0}, {1, 2.0}, {2, 4.0}, {3, 4.0}, {4, 1.0}}};
    chart_sequence all = chart_sequence_of(s, "open at index 4", {});
    EXPECT_EQ(all.points.size(), 5u);
    ASSERT_TRUE(all.largest.has_value());
    EXPECT_EQ(all.largest->index, 2u);  // after the start value; the first of equal ones
    EXPECT_TRUE(all.ends_inside);
    EXPECT_EQ(all.ending, "open at index 4");

    // Both bounds of the range are inclusive: 1 to 2 keeps two points. Index 4, the last, is
    // outside, so the end is not marked.
    chart_sequence middle = chart_sequence_of(s, "", {1u, 2u});
    ASSERT_EQ(middle.points.size(), 2u);
    EXPECT_EQ(middle.points.front().index, 1u);
    EXPECT_TRUE(middle.largest.has_value());
    EXPECT_FALSE(middle.ends_inside);

    // An open upper bound reaches to the last term. Index 3 equals the largest value, but the mark
    // belongs to index 2, which is outside, and it does not move to the next best term inside.
    chart_sequence late = chart_sequence_of(s, "", {3u, {}});
    EXPECT_EQ(late.points.size(), 2u);
    EXPECT_FALSE(late.largest.has_value());
    EXPECT_TRUE(late.ends_inside);

    // A lone start value leaves no later term to mark.
    EXPECT_FALSE(chart_sequence_of({"1", {{0, 0.0}}}, "", {}).largest.has_value());
}

// Converts a series with both bounds of the range open, so that every point is kept.
chart_sequence whole(const log_series& s, std::string ending) { return chart_sequence_of(s, std::move(ending), {}); }

TEST(render_svg, shows_the_endings_in_the_legend_or_under_a_single_title)
{
    chart_options o;
    o.title = "t";
    std::string two = render_svg({whole(series_of("138", 178, 0.05), "ends in 1 at index 177"),
                                  whole(series_of("8832", 58, 0.1), "cycle 1184 at index 57")},
                                 o);
    EXPECT_NE(two.find(">ends in 1 at index 177</text>"), std::string::npos);
    EXPECT_NE(two.find(">cycle 1184 at index 57</text>"), std::string::npos);
    EXPECT_NE(two.find(">8832</text>"), std::string::npos);

    // One sequence: no legend, the ending under the title, and the name
    // there too when the title does not show it.
    std::vector<chart_sequence> single = {whole(series_of("276", 491, 0.1), "open at index 490")};
    std::string one = render_svg(single, o);
    // The title "t" does not contain the name, so the name precedes the ending. Once the default
    // title shows 276, the ending stands alone.
    EXPECT_NE(one.find(">276: open at index 490</text>"), std::string::npos);
    o.title = default_title(single);
    one = render_svg(single, o);
    EXPECT_NE(one.find(">Aliquot sequence 276</text>"), std::string::npos);
    EXPECT_NE(one.find(">open at index 490</text>"), std::string::npos);
    EXPECT_EQ(one.find(">276</text>"), std::string::npos);
    EXPECT_EQ(count_of(one, "stroke-width=\"2\""), 0u);  // no legend samples
}

TEST(render_svg, takes_the_size_and_the_index_range)
{
    chart_options o;
    o.width = 1200;
    o.height = 480;
    o.range = {100u, 150u};
    log_series s = series_of("276", 491, 0.1);
    // The range is given twice: chart_sequence_of uses it to cut the points, and the options pass
    // it on to the chart. The labels 0 and 200 must be absent, as the axis covers only 100 to 150.
    std::string svg = render_svg({chart_sequence_of(s, "", o.range)}, o);
    EXPECT_NE(svg.find("width=\"1200\" height=\"480\" viewBox=\"0 0 1200 480\""), std::string::npos);
    EXPECT_NE(svg.find(">100</text>"), std::string::npos);
    EXPECT_NE(svg.find(">150</text>"), std::string::npos);
    EXPECT_EQ(svg.find(">200</text>"), std::string::npos);
    EXPECT_EQ(svg.find(">0</text>"), std::string::npos);
}

// A short sequence next to a long one is drawn last, on top, with its marks.
TEST(render_svg, draws_short_sequences_on_top_of_long_ones)
{
    chart_options o;
    o.title = "t";
    std::string svg =
        render_svg({whole(series_of("short", 4, 0.1), ""), whole(series_of("long", 60000, 0.001), "")}, o);
    // SVG paints later elements over earlier ones, so the long sequence must come first in the
    // text, although it was passed second.
    EXPECT_LT(svg.find("<g><title>long</title>"), svg.find("<g><title>short</title>"));
}

}  // namespace
