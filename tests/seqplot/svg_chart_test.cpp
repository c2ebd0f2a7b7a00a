#include "seqplot/svg_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

namespace {

log_series series_of(std::string name, std::size_t count, double slope)
{
    log_series s{std::move(name), {}};
    for (std::size_t i = 0; i < count; ++i)
        s.points.push_back({static_cast<std::uint32_t>(i), 2 + slope * i + std::sin(i * 0.1)});
    return s;
}

std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(render_chart, is_an_svg_document_of_800_by_500)
{
    std::string svg = render_chart({series_of("276", 434, 0.08)}, "Aliquot sequence 276");
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
    EXPECT_NE(svg.find("width=\"800\" height=\"500\" viewBox=\"0 0 800 500\""), std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    EXPECT_EQ(svg.find('\r'), std::string::npos);
    EXPECT_NE(svg.find(">index</text>"), std::string::npos);
    EXPECT_NE(svg.find(">log10(term)</text>"), std::string::npos);
    EXPECT_NE(svg.find(">Aliquot sequence 276</text>"), std::string::npos);
    EXPECT_EQ(count_of(svg, "<polyline"), 1u);
    EXPECT_EQ(count_of(svg, "<circle"), 1u);  // the end of the line
    // x ticks 0 .. 500 by 100, y ticks 0 .. 40 by 5
    EXPECT_NE(svg.find(">500</text>"), std::string::npos);
    EXPECT_NE(svg.find(">40</text>"), std::string::npos);
}

TEST(render_chart, gives_each_sequence_its_own_colour_and_legend_entry)
{
    std::vector<log_series> many;
    for (int k = 0; k < 10; ++k)
        many.push_back(series_of(std::to_string(1000 + k), 50 + k, 0.1 * k));
    std::string svg = render_chart(many, default_title(many));
    EXPECT_EQ(count_of(svg, "<polyline"), 10u);
    std::set<std::string> colours;
    for (std::size_t at = svg.find("<polyline stroke=\""); at != std::string::npos;
         at = svg.find("<polyline stroke=\"", at + 1))
        colours.insert(svg.substr(at + 18, 7));
    EXPECT_EQ(colours.size(), 10u);
    for (int k = 0; k < 10; ++k) {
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
    for (int k = 0; k < 40; ++k)
        many.push_back(series_of(std::to_string(k), 20, 0.05 * k));
    std::string svg = render_chart(many, "forty");
    EXPECT_EQ(count_of(svg, "<polyline"), 40u);
    EXPECT_NE(svg.find(">+ 19 more</text>"), std::string::npos);
    EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);
}

TEST(render_chart, escapes_names_and_titles)
{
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
    EXPECT_EQ(count_of(svg, "<circle"), 1u);
    EXPECT_NE(svg.find("<g><title>7</title>"), std::string::npos);
    EXPECT_EQ(svg.find(">empty<"), std::string::npos);
    EXPECT_NO_THROW(render_chart({}, "nothing"));
}

// The whole index range of a sequence (65536 terms) stays small: the
// points are thinned to the chart's pixel columns.
TEST(render_chart, stays_small_for_the_longest_sequences)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> step(-0.2, 0.21);
    log_series walk{"walk", {}}, flat{"6", {}};
    double v = 2;
    for (std::uint32_t i = 0; i <= 65536; ++i) {
        v = std::max(0.0, v + step(rng));
        walk.points.push_back({i, v});
        flat.points.push_back({i, 0.7782});
    }
    std::string svg = render_chart({walk, flat}, "long");
    EXPECT_LT(svg.size(), 60000u);
}

TEST(default_title, names_a_single_sequence)
{
    EXPECT_EQ(default_title({{"564", {}}}), "Aliquot sequence 564");
    EXPECT_EQ(default_title({{"564", {}}, {"276", {}}}), "Aliquot sequences");
}

}  // namespace
