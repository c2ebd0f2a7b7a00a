/*
 * Turns the points of .log files into drawing calls on a canvas. chart_sequence_of first cuts one
 * series to the index range and notes its largest and last term; draw_chart then fixes the plot
 * area, derives a scale for each axis from the remaining points, and puts both in a mapping that
 * turns index and logarithm into pixels. Title, axes, key, sequences and legend are drawn in that
 * order, and what comes later lies on top. A sequence's position among those that have points
 * selects its colour and dashes, both for its line and for its legend row.
 */
#include "seqplot/chart.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "seqplot/nice_axis.h"
#include "seqplot/xml_text.h"

namespace seqplot {

namespace {

// Margins and bands around the plot area, in pixels.
constexpr int plot_left = 64;
constexpr int right_margin = 24;
constexpr int legend_strip = 184;  // the legend's width right of the plot
constexpr int title_baseline = 28;
constexpr int subtitle_baseline = 46;
constexpr int plot_top_plain = 44;
constexpr int plot_top_below_subtitle = 58;
constexpr int bottom_band = 66;  // tick labels, the axis label and the key
constexpr int x_tick_label_drop = 17;
constexpr int x_label_drop = 36;
constexpr int key_drop = 56;
constexpr int y_label_centre_x = 18;
constexpr int tick_length = 4;
constexpr int tick_label_gap = 6;
constexpr int text_centring_drop = 4;  // baseline below a row's centre at 11-12 px

constexpr int legend_gap = 16;  // between the plot and the legend
constexpr int legend_first_row_drop = 10;
constexpr int legend_row_height = 18;
constexpr int legend_row_height_with_ending = 32;
constexpr int legend_ending_drop = 14;
constexpr int legend_sample_length = 24;
constexpr int legend_text_gap = 6;
constexpr std::size_t legend_name_characters = 14;
constexpr std::size_t legend_ending_characters = 26;
// A picture 800 pixels wide has room for 800 / 10 = 80 characters of title.
constexpr std::size_t title_characters_per_pixel_divisor = 10;  // about 10 px a character

// Pixels between ticks at the least.
constexpr int x_tick_spacing = 72;
constexpr int y_tick_spacing = 40;

constexpr double title_size = 16;
constexpr double text_size = 12;
constexpr double tick_text_size = 11;
constexpr double small_text_size = 10;

// Ten colours that stay apart for the common kinds of colour blindness;
// beyond ten sequences the colours come round again with dashes.
constexpr std::string_view palette[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                        "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};
constexpr std::size_t palette_size = std::size(palette);
constexpr std::string_view dash_patterns[] = {"", "6 3", "2 2", "8 3 2 3"};
constexpr std::size_t dash_pattern_count = std::size(dash_patterns);

constexpr std::string_view text_colour = "#000000";
constexpr std::string_view frame_colour = "#333333";
constexpr std::string_view muted_colour = "#555555";
constexpr std::string_view grid_colour = "#e3e3e3";
constexpr double line_width = 1.5;
constexpr double legend_line_width = 2;
constexpr double frame_width = 1;
constexpr double end_dot_radius = 3;
constexpr double largest_ring_radius = 4.5;

// Colour changes fastest, the dashes after each full round of the palette: k = 3 is the fourth
// colour, solid, k = 13 the same colour with "6 3". With ten colours and four patterns, k = 40
// looks like k = 0 again.
pen sequence_pen(std::size_t k, double width)
{
    return {palette[k % palette_size], width, dash_patterns[(k / palette_size) % dash_pattern_count]};
}

struct plot_area {
    int left, top, right, bottom;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// Linear maps from data to pixels. Both divide by the span of their scale, so high must differ
// from low. With the plot from 64 to 776 and an index scale of 0 to 1000, index 500 falls on 64 +
// 0.5 * 712 = 420.
struct mapping {
    plot_area area;
    axis_scale x;
    digit_scale y;
    double x_pixels(double index) const { return area.left + (index - x.low) / (x.high - x.low) * area.width(); }
    double y_pixels(double logarithm) const
    {
        // Pixels count downwards, so the height is taken off the bottom edge and larger terms come
        // out higher.
        return area.bottom - (logarithm - y.low) / (y.high - y.low) * area.height();
    }
};

struct data_range {
    double x_low = 0, x_high = 0, y_low = 0, y_high = 0;
    bool any = false;
};

data_range range_of(const std::vector<const chart_sequence*>& drawn, const index_range& r)
{
    data_range d;
    for (const chart_sequence* s : drawn)
        for (const log_point& p : s->points) {
            double x = p.index;
            // The first point sets all four limits; starting from the zeros would stretch every
            // range down to 0.
            if (!d.any) {
                d = {x, x, p.log10_term, p.log10_term, true};
                continue;
            }
            d.x_low = std::min(d.x_low, x);
            d.x_high = std::max(d.x_high, x);
            d.y_low = std::min(d.y_low, p.log10_term);
            d.y_high = std::max(d.y_high, p.log10_term);
        }
    // A bound that was given replaces the data's own end, even where no point reaches it. The
    // logarithm limits stay those of the points.
    if (r.from) d.x_low = *r.from;
    if (r.to) d.x_high = *r.to;
    return d;
}

// Keeps tick and row counts usable where a division of pixels gives 0 or less.
int at_least_one(int n) { return n < 1 ? 1 : n; }

// The grid goes first and the frame after it, so that the frame covers the ends of the grid lines.
void draw_axes(canvas& c, const mapping& m)
{
    const plot_area& a = m.area;
    std::vector<double> x_ticks = tick_values(m.x);
    pen grid{grid_colour, frame_width}, frame{frame_colour, frame_width};
    for (double t : x_ticks) c.line(m.x_pixels(t), a.top, m.x_pixels(t), a.bottom, grid);
    // The tick for d digits sits at logarithm d - 1, since 10^(d-1) is the smallest number with d
    // digits: 3 digits begin at 100, logarithm 2.
    for (long d : m.y.digits) c.line(a.left, m.y_pixels(d - 1.0), a.right, m.y_pixels(d - 1.0), grid);
    for (double t : x_ticks) c.line(m.x_pixels(t), a.bottom, m.x_pixels(t), a.bottom + tick_length, frame);
    for (long d : m.y.digits) c.line(a.left - tick_length, m.y_pixels(d - 1.0), a.left, m.y_pixels(d - 1.0), frame);
    c.frame(a.left, a.top, a.width(), a.height(), frame);

    text_style ticks{tick_text_size, text_anchor::middle, false, false, frame_colour};
    for (double t : x_ticks) c.text(m.x_pixels(t), a.bottom + x_tick_label_drop, tick_label(t, m.x.step), ticks);
    // Digit labels end at the same distance from the axis, whatever their length.
    ticks.anchor = text_anchor::end;
    for (long d : m.y.digits)
        c.text(a.left - tick_length - tick_label_gap, m.y_pixels(d - 1.0) + text_centring_drop, std::to_string(d),
               ticks);

    c.text((a.left + a.right) / 2.0, a.bottom + x_label_drop, "index", {text_size, text_anchor::middle});
    c.text(y_label_centre_x, (a.top + a.bottom) / 2.0, "digits", {text_size, text_anchor::middle, false, true});
}

// Under the axis: what the ring and the dot on each line mean.
void draw_key(canvas& c, const plot_area& a)
{
    constexpr int ring_x = 5, ring_text_x = 14, dot_x = 110, dot_text_x = 119;
    // The baseline of the key's texts; ring and dot are raised by text_centring_drop to sit level
    // with the middle of the letters.
    double y = a.bottom + key_drop;
    text_style small{small_text_size, text_anchor::start, false, false, muted_colour};
    c.ring(a.left + ring_x, y - text_centring_drop, largest_ring_radius, {muted_colour, line_width});
    c.text(a.left + ring_text_x, y, "largest term", small);
    c.dot(a.left + dot_x, y - text_centring_drop, end_dot_radius, muted_colour);
    c.text(a.left + dot_text_x, y, "last term", small);
}

// Needs at least one point, because it takes s.points.back(); draw_chart passes only such
// sequences. k is the position among the drawn sequences, not the drawing order, so that the
// colour agrees with the legend.
void draw_sequence(canvas& c, const chart_sequence& s, std::size_t k, const mapping& m)
{
    std::vector<chart_point> points;
    points.reserve(s.points.size());
    // Rounds to the nearest tenth of a pixel, the unit canvas::polyline expects: 123.46 pixels
    // become 1235.
    auto tenths = [](double pixels) { return static_cast<std::int32_t>(std::lround(pixels * tenths_per_pixel)); };
    for (const log_point& p : s.points)
        points.push_back({tenths(m.x_pixels(p.index)), tenths(m.y_pixels(p.log10_term))});
    // Only the line uses the thinned points. Ring and dot below are placed from the terms
    // themselves, so thinning cannot move them.
    points = thin_points(points);

    c.begin_sequence(s.name);
    if (points.size() > 1) c.polyline(points, sequence_pen(k, line_width));
    // The ring follows the line because its white disc has to cover it. When the largest term is
    // also the last, the dot of radius 3 is drawn afterwards and shows inside the ring of radius
    // 4.5.
    if (s.largest)
        c.ring(m.x_pixels(s.largest->index), m.y_pixels(s.largest->log10_term), largest_ring_radius,
               sequence_pen(k, line_width));
    // A line cut off by the range gets no dot, as its end is not the last term. If a single point
    // is left there is no line either, so the dot is drawn regardless to keep the sequence
    // visible.
    if (s.ends_inside || points.size() == 1) {
        const log_point& last = s.points.back();
        c.dot(m.x_pixels(last.index), m.y_pixels(last.log10_term), end_dot_radius, palette[k % palette_size]);
    }
    c.end_sequence();
}

void draw_legend(canvas& c, const std::vector<const chart_sequence*>& drawn, const plot_area& a)
{
    // One ending is enough to make all rows tall, which keeps the spacing even.
    bool endings = std::any_of(drawn.begin(), drawn.end(), [](const chart_sequence* s) { return !s->ending.empty(); });
    int row_height = endings ? legend_row_height_with_ending : legend_row_height;
    int first_row = a.top + legend_first_row_drop;
    // Counts the rows whose first line fits above the plot's bottom edge. At a height of 500 the
    // plot runs from 44 to 434 and the first row is at 54: (434 - 4 - 54) / 32 + 1 = 12 rows with
    // endings, and 21 with the row height of 18.
    std::size_t rows =
        static_cast<std::size_t>(at_least_one((a.bottom - text_centring_drop - first_row) / row_height + 1));
    // When not all fit, the last row is given up for the "more" line: 14 sequences in 12 rows show
    // 11 names and "+ 3 more". As rows is at least 1, the subtraction cannot wrap below zero.
    std::size_t shown = drawn.size() <= rows ? drawn.size() : rows - 1;
    int left = a.right + legend_gap;

    text_style name_style{text_size};
    text_style ending_style{small_text_size, text_anchor::start, false, false, muted_colour};
    for (std::size_t k = 0; k < shown; ++k) {
        double y = first_row + static_cast<double>(k) * row_height;
        c.line(left, y, left + legend_sample_length, y, sequence_pen(k, legend_line_width));
        c.text(left + legend_sample_length + legend_text_gap, y + text_centring_drop,
               shorten_text(drawn[k]->name, legend_name_characters), name_style);
        if (!drawn[k]->ending.empty())
            c.text(left, y + legend_ending_drop + text_centring_drop,
                   shorten_text(drawn[k]->ending, legend_ending_characters), ending_style);
    }
    if (shown < drawn.size()) {
        double y = first_row + static_cast<double>(shown) * row_height;
        c.text(left, y + text_centring_drop, "+ " + std::to_string(drawn.size() - shown) + " more", name_style);
    }
}

// Under the title of a chart without a legend: the sequence's ending, and
// its name when the title does not show it.
std::string single_subtitle(const chart_sequence& s, std::string_view title)
{
    // Any occurrence counts, so "276" is also found inside "1276"; then only the ending is
    // returned, which may be empty.
    if (title.find(s.name) != std::string_view::npos) return s.ending;
    return s.ending.empty() ? s.name : s.name + ": " + s.ending;
}

}  // namespace

// Takes the ending by value and moves it in. Points keep their file order, and those outside the
// range are dropped from the line but still count in the search for the largest term.
chart_sequence chart_sequence_of(const log_series& series, std::string ending, const index_range& range)
{
    chart_sequence s;
    s.name = series.name;
    s.ending = std::move(ending);
    for (std::size_t i = 0; i < series.points.size(); ++i) {
        const log_point& p = series.points[i];
        if (range.contains(p.index)) s.points.push_back(p);
        // Skips the start value at i = 0, so a series of one point has no largest term. The strict
        // comparison keeps the first of equal terms.
        if (i > 0 && (!s.largest || p.log10_term > s.largest->log10_term)) s.largest = p;
    }
    s.ends_inside = !series.points.empty() && range.contains(series.points.back().index);
    // The largest term of the whole series is meant, not of the visible part: if it lies at index
    // 1200 and the range ends at 1000, no ring is drawn, rather than one at a lesser term.
    if (s.largest && !range.contains(s.largest->index)) s.largest.reset();
    return s;
}

std::string default_title(const std::vector<chart_sequence>& sequences)
{
    if (sequences.size() == 1) return std::string("Aliquot sequence ") + sequences.front().name;
    return "Aliquot sequences";
}

void draw_chart(const std::vector<chart_sequence>& sequences, const chart_options& options, canvas& c)
{
    // Points into `sequences`, which must stay unchanged during the call. Leaving out empty
    // sequences here also means that they use up no colour.
    std::vector<const chart_sequence*> drawn;
    for (const chart_sequence& s : sequences)
        if (!s.points.empty()) drawn.push_back(&s);
    bool legend = drawn.size() > 1;
    std::string subtitle = drawn.size() == 1 ? single_subtitle(*drawn.front(), options.title) : "";

    // The legend takes its room from the plot: at a width of 800 the plot ends at 776 for one
    // sequence and at 616 for several. The top moves down only when there is a subtitle.
    plot_area a{plot_left, subtitle.empty() ? plot_top_plain : plot_top_below_subtitle,
                options.width - (legend ? legend_strip : right_margin), options.height - bottom_band};
    data_range d = range_of(drawn, options.range);
    // The pixel spacing caps the number of ticks asked for: a plot 552 pixels wide asks for 552 /
    // 72 = 7 on the index axis.
    mapping m{a, choose_axis(d.x_low, d.x_high, at_least_one(a.width() / x_tick_spacing), true),
              choose_digit_axis(d.y_low, d.y_high, at_least_one(a.height() / y_tick_spacing))};

    std::size_t title_characters = static_cast<std::size_t>(options.width) / title_characters_per_pixel_divisor;
    // Centred over the plot area, not over the whole picture, so a legend shifts it to the left.
    c.text((a.left + a.right) / 2.0, title_baseline, shorten_text(options.title, title_characters),
           {title_size, text_anchor::middle, true, false, text_colour});
    if (!subtitle.empty())
        c.text((a.left + a.right) / 2.0, subtitle_baseline, shorten_text(subtitle, title_characters),
               {text_size, text_anchor::middle, false, false, muted_colour});
    draw_axes(c, m);
    draw_key(c, a);

    // Long sequences first, so that short ones lie on top and stay visible.
    std::vector<std::size_t> order(drawn.size());
    // Sorts positions instead of the sequences, so that each k still selects the colour that the
    // legend shows for it. The stable sort leaves sequences of equal length in the order given.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t i, std::size_t j) { return drawn[i]->points.size() > drawn[j]->points.size(); });
    for (std::size_t k : order) draw_sequence(c, *drawn[k], k, m);
    if (legend) draw_legend(c, drawn, a);
}

}  // namespace seqplot
