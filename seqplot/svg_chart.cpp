#include "seqplot/svg_chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "seqplot/nice_axis.h"
#include "seqplot/thin_points.h"
#include "seqplot/xml_text.h"

namespace {

// The plot area inside the chart, in pixels; the legend takes the strip on
// its right, the title the band above it, the tick labels the margins.
constexpr int plot_left = 64;
constexpr int plot_top = 44;
constexpr int plot_right = 640;
constexpr int plot_bottom = 440;
constexpr int plot_width = plot_right - plot_left;
constexpr int plot_height = plot_bottom - plot_top;

constexpr int title_baseline = 28;
constexpr int x_label_baseline = 478;
constexpr int y_label_centre_x = 18;
constexpr int tick_length = 4;
constexpr int tick_label_gap = 6;
constexpr int x_tick_label_drop = 17;  // baseline below the plot's bottom
constexpr int text_centring_drop = 4;  // baseline below a row's centre at 11-12 px

constexpr int legend_left = 656;
constexpr int legend_first_row = 54;
constexpr int legend_row_height = 18;
constexpr int legend_sample_length = 24;
constexpr int legend_text_gap = 6;
constexpr std::size_t legend_name_characters = 14;
constexpr std::size_t title_characters = 70;

// Axes with more intervals than this get coarser steps (about 70 and 50
// pixels apart at the least).
constexpr int most_x_intervals = 8;
constexpr int most_y_intervals = 8;

// Ten colours that stay apart for the common kinds of colour blindness;
// beyond ten sequences the colours come round again with dashes.
constexpr const char* palette[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                   "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};
constexpr std::size_t palette_size = std::size(palette);
constexpr const char* dash_patterns[] = {"", "6 3", "2 2", "8 3 2 3"};
constexpr std::size_t dash_pattern_count = std::size(dash_patterns);

constexpr const char* font_family = "DejaVu Sans, Verdana, Arial, sans-serif";
constexpr const char* frame_colour = "#333333";
constexpr const char* grid_colour = "#e3e3e3";
constexpr const char* line_width = "1.5";
constexpr const char* end_dot_radius = "2.5";

struct data_range {
    double x_low, x_high, y_low, y_high;
    bool any;
};

data_range range_of(const std::vector<log_series>& series)
{
    data_range r{0, 0, 0, 0, false};
    for (const log_series& s : series)
        for (const log_point& p : s.points) {
            double x = p.index;
            if (!r.any) {
                r = {x, x, p.log10_term, p.log10_term, true};
                continue;
            }
            r.x_low = std::min(r.x_low, x);
            r.x_high = std::max(r.x_high, x);
            r.y_low = std::min(r.y_low, p.log10_term);
            r.y_high = std::max(r.y_high, p.log10_term);
        }
    return r;
}

// A coordinate in tenths of a pixel as text: "123.4", or "123" for a whole
// number of pixels.
void append_tenths(std::string& out, std::int32_t tenths)
{
    if (tenths < 0) {
        out += '-';
        tenths = -tenths;
    }
    char digits[16];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, tenths / tenths_per_pixel);
    (void)error;  // 16 characters hold every int32
    out.append(digits, end);
    if (std::int32_t tenth = tenths % tenths_per_pixel; tenth != 0) {
        out += '.';
        out += static_cast<char>('0' + tenth);
    }
}

std::int32_t to_tenths(double pixels)
{
    return static_cast<std::int32_t>(std::lround(pixels * tenths_per_pixel));
}

void append_pixels(std::string& out, double pixels) { append_tenths(out, to_tenths(pixels)); }

void append_number(std::string& out, long value) { out += std::to_string(value); }

struct chart_mapping {
    axis_scale x, y;

    double x_pixels(double index) const
    {
        return plot_left + (index - x.low) / (x.high - x.low) * plot_width;
    }
    double y_pixels(double logarithm) const
    {
        return plot_bottom - (logarithm - y.low) / (y.high - y.low) * plot_height;
    }
};

void append_header(std::string& out, std::string_view title)
{
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    append_number(out, chart_width);
    out += "\" height=\"";
    append_number(out, chart_height);
    out += "\" viewBox=\"0 0 ";
    append_number(out, chart_width);
    out += ' ';
    append_number(out, chart_height);
    out += "\" font-family=\"";
    out += font_family;
    out += "\" font-size=\"12\">\n";
    out += "<title>";
    out += xml_escape(title);
    out += "</title>\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    out += "<text x=\"";
    append_number(out, (plot_left + plot_right) / 2);
    out += "\" y=\"";
    append_number(out, title_baseline);
    out += "\" text-anchor=\"middle\" font-size=\"16\" font-weight=\"bold\">";
    out += xml_escape(shorten_text(title, title_characters));
    out += "</text>\n";
}

void append_line(std::string& out, double x1, double y1, double x2, double y2)
{
    out += "<line x1=\"";
    append_pixels(out, x1);
    out += "\" y1=\"";
    append_pixels(out, y1);
    out += "\" x2=\"";
    append_pixels(out, x2);
    out += "\" y2=\"";
    append_pixels(out, y2);
    out += "\"/>\n";
}

void append_text(std::string& out, double x, double y, std::string_view anchor,
                 std::string_view escaped_text)
{
    out += "<text x=\"";
    append_pixels(out, x);
    out += "\" y=\"";
    append_pixels(out, y);
    out += "\" text-anchor=\"";
    out += anchor;
    out += "\">";
    out += escaped_text;
    out += "</text>\n";
}

void append_axes(std::string& out, const chart_mapping& m)
{
    std::vector<double> x_ticks = tick_values(m.x), y_ticks = tick_values(m.y);

    out += "<g stroke=\"";
    out += grid_colour;
    out += "\" stroke-width=\"1\">\n";
    for (double t : x_ticks)
        append_line(out, m.x_pixels(t), plot_top, m.x_pixels(t), plot_bottom);
    for (double t : y_ticks)
        append_line(out, plot_left, m.y_pixels(t), plot_right, m.y_pixels(t));
    out += "</g>\n";

    out += "<g stroke=\"";
    out += frame_colour;
    out += "\" stroke-width=\"1\">\n";
    for (double t : x_ticks)
        append_line(out, m.x_pixels(t), plot_bottom, m.x_pixels(t), plot_bottom + tick_length);
    for (double t : y_ticks)
        append_line(out, plot_left - tick_length, m.y_pixels(t), plot_left, m.y_pixels(t));
    out += "</g>\n";

    out += "<rect x=\"";
    append_number(out, plot_left);
    out += "\" y=\"";
    append_number(out, plot_top);
    out += "\" width=\"";
    append_number(out, plot_width);
    out += "\" height=\"";
    append_number(out, plot_height);
    out += "\" fill=\"none\" stroke=\"";
    out += frame_colour;
    out += "\"/>\n";

    out += "<g font-size=\"11\" fill=\"";
    out += frame_colour;
    out += "\">\n";
    for (double t : x_ticks)
        append_text(out, m.x_pixels(t), plot_bottom + x_tick_label_drop, "middle",
                    tick_label(t, m.x.step));
    for (double t : y_ticks)
        append_text(out, plot_left - tick_length - tick_label_gap,
                    m.y_pixels(t) + text_centring_drop, "end", tick_label(t, m.y.step));
    out += "</g>\n";

    append_text(out, (plot_left + plot_right) / 2.0, x_label_baseline, "middle", "index");
    out += "<text transform=\"translate(";
    append_number(out, y_label_centre_x);
    out += ' ';
    append_number(out, (plot_top + plot_bottom) / 2);
    out += ") rotate(-90)\" text-anchor=\"middle\">log10(term)</text>\n";
}

void append_stroke_style(std::string& out, std::size_t k)
{
    out += " stroke=\"";
    out += palette[k % palette_size];
    out += '"';
    if (const char* dashes = dash_patterns[(k / palette_size) % dash_pattern_count]; *dashes) {
        out += " stroke-dasharray=\"";
        out += dashes;
        out += '"';
    }
}

// One sequence: its line, and a dot at its last term, which shows where
// the sequence ends and keeps a sequence of one or two terms visible.
void append_series(std::string& out, const log_series& s, std::size_t k, const chart_mapping& m)
{
    std::vector<chart_point> points;
    points.reserve(s.points.size());
    for (const log_point& p : s.points)
        points.push_back({to_tenths(m.x_pixels(p.index)), to_tenths(m.y_pixels(p.log10_term))});
    points = thin_points(points);

    out += "<g><title>";
    out += xml_escape(s.name);
    out += "</title>\n";
    if (points.size() > 1) {
        out += "<polyline";
        append_stroke_style(out, k);
        out += " points=\"";
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (i > 0)
                out += ' ';
            append_tenths(out, points[i].x);
            out += ',';
            append_tenths(out, points[i].y);
        }
        out += "\"/>\n";
    }
    out += "<circle cx=\"";
    append_tenths(out, points.back().x);
    out += "\" cy=\"";
    append_tenths(out, points.back().y);
    out += "\" r=\"";
    out += end_dot_radius;
    out += "\" fill=\"";
    out += palette[k % palette_size];
    out += "\"/>\n</g>\n";
}

void append_legend(std::string& out, const std::vector<const log_series*>& drawn)
{
    std::size_t rows =
        (plot_bottom - text_centring_drop - legend_first_row) / legend_row_height + 1;
    std::size_t shown = drawn.size() <= rows ? drawn.size() : rows - 1;

    out += "<g stroke-width=\"2\">\n";
    for (std::size_t k = 0; k < shown; ++k) {
        int y = legend_first_row + static_cast<int>(k) * legend_row_height;
        out += "<line";
        append_stroke_style(out, k);
        out += " x1=\"";
        append_number(out, legend_left);
        out += "\" y1=\"";
        append_number(out, y);
        out += "\" x2=\"";
        append_number(out, legend_left + legend_sample_length);
        out += "\" y2=\"";
        append_number(out, y);
        out += "\"/>\n";
    }
    out += "</g>\n";
    double text_x = legend_left + legend_sample_length + legend_text_gap;
    for (std::size_t k = 0; k < shown; ++k) {
        double y = legend_first_row + static_cast<double>(k) * legend_row_height;
        append_text(out, text_x, y + text_centring_drop, "start",
                    xml_escape(shorten_text(drawn[k]->name, legend_name_characters)));
    }
    if (shown < drawn.size()) {
        double y = legend_first_row + static_cast<double>(shown) * legend_row_height;
        append_text(out, legend_left, y + text_centring_drop, "start",
                    std::string("+ ") + std::to_string(drawn.size() - shown) + " more");
    }
}

}  // namespace

std::string default_title(const std::vector<log_series>& series)
{
    if (series.size() == 1)
        return std::string("Aliquot sequence ") + series.front().name;
    return "Aliquot sequences";
}

std::string render_chart(const std::vector<log_series>& series, std::string_view title)
{
    data_range r = range_of(series);
    chart_mapping m{choose_axis(r.x_low, r.x_high, most_x_intervals, true),
                    choose_axis(r.y_low, r.y_high, most_y_intervals, false)};

    std::vector<const log_series*> drawn;
    for (const log_series& s : series)
        if (!s.points.empty())
            drawn.push_back(&s);

    std::string out;
    append_header(out, title);
    append_axes(out, m);
    out += "<g fill=\"none\" stroke-width=\"";
    out += line_width;
    out += "\" stroke-linejoin=\"round\" stroke-linecap=\"round\">\n";
    for (std::size_t k = 0; k < drawn.size(); ++k)
        append_series(out, *drawn[k], k, m);
    out += "</g>\n";
    append_legend(out, drawn);
    out += "</svg>\n";
    return out;
}
