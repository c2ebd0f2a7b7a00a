/*
 * Builds an SVG document as one growing string. The constructor writes the root element and the
 * background, the drawing methods append their elements in call order, and finish closes the root
 * and hands the string over. SVG paints in document order, so later shapes cover earlier ones.
 * render_svg runs these steps, with draw_chart doing the drawing in between.
 */
#include "seqplot/svg_chart.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "seqplot/xml_text.h"

namespace seqplot {

namespace {

constexpr std::string_view font_family = "DejaVu Sans, Verdana, Arial, sans-serif";
constexpr std::string_view background_colour = "#ffffff";
constexpr int default_font_size = 12;

// A coordinate in tenths of a pixel as text: "123.4", or "123" for a whole
// number of pixels.
void append_tenths(std::string& out, std::int32_t tenths)
{
    // The sign is written separately because -5 / 10 is 0 and would lose it; this way -5 tenths
    // comes out as "-0.5".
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

// Rounds to the nearest tenth, halves away from zero: 12.34 becomes 123 tenths and is written
// "12.3". A pen width below 0.05 comes out as "0".
void append_pixels(std::string& out, double pixels)
{
    append_tenths(out, static_cast<std::int32_t>(std::lround(pixels * tenths_per_pixel)));
}

void append_attribute(std::string& out, std::string_view name, double pixels)
{
    out += ' ';
    out += name;
    out += "=\"";
    append_pixels(out, pixels);
    out += '"';
}

std::string_view anchor_name(text_anchor a)
{
    switch (a) {
        case text_anchor::middle: return "middle";
        case text_anchor::end: return "end";
        case text_anchor::start: break;
    }
    return "start";
}

}  // namespace

svg_canvas::svg_canvas(int width, int height, std::string_view title)
{
    std::string w = std::to_string(width), h = std::to_string(height);
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The viewBox repeats the size, so one user unit is one pixel and canvas coordinates need no
    // scaling.
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w +
            ' ' + h + "\" font-family=\"";
    out_ += font_family;
    out_ += "\" font-size=\"" + std::to_string(default_font_size) + "\">\n";
    out_ += "<title>";
    out_ += xml_escape(title);
    out_ += "</title>\n";
    out_ += "<rect width=\"100%\" height=\"100%\" fill=\"";
    out_ += background_colour;
    out_ += "\"/>\n";
}

// Colour and dashes go in unescaped, so they have to be valid inside a double-quoted attribute.
// Empty dashes leave the attribute out, which gives a solid line.
void svg_canvas::append_pen(const pen& p)
{
    out_ += " stroke=\"";
    out_ += p.colour;
    out_ += "\" stroke-width=\"";
    append_pixels(out_, p.width);
    out_ += '"';
    if (!p.dashes.empty()) {
        out_ += " stroke-dasharray=\"";
        out_ += p.dashes;
        out_ += '"';
    }
}

void svg_canvas::line(double x1, double y1, double x2, double y2, const pen& p)
{
    out_ += "<line";
    append_pen(p);
    append_attribute(out_, "x1", x1);
    append_attribute(out_, "y1", y1);
    append_attribute(out_, "x2", x2);
    append_attribute(out_, "y2", y2);
    out_ += "/>\n";
}

void svg_canvas::frame(double x, double y, double width, double height, const pen& p)
{
    out_ += "<rect";
    append_attribute(out_, "x", x);
    append_attribute(out_, "y", y);
    append_attribute(out_, "width", width);
    append_attribute(out_, "height", height);
    out_ += " fill=\"none\"";
    append_pen(p);
    out_ += "/>\n";
}

void svg_canvas::polyline(const std::vector<chart_point>& points, const pen& p)
{
    out_ += "<polyline";
    append_pen(p);
    out_ += " fill=\"none\" stroke-linejoin=\"round\" stroke-linecap=\"round\" points=\"";
    // The points are already whole tenths, so they skip the rounding in append_pixels: {1234, 50}
    // is written "123.4,5".
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) out_ += ' ';
        append_tenths(out_, points[i].x);
        out_ += ',';
        append_tenths(out_, points[i].y);
    }
    out_ += "\"/>\n";
}

void svg_canvas::dot(double x, double y, double radius, std::string_view colour)
{
    out_ += "<circle";
    append_attribute(out_, "cx", x);
    append_attribute(out_, "cy", y);
    append_attribute(out_, "r", radius);
    out_ += " fill=\"";
    out_ += colour;
    out_ += "\"/>\n";
}

void svg_canvas::ring(double x, double y, double radius, const pen& p)
{
    out_ += "<circle";
    append_attribute(out_, "cx", x);
    append_attribute(out_, "cy", y);
    append_attribute(out_, "r", radius);
    // The background fill hides what was drawn beneath, so a ring has to come after the line it
    // marks.
    out_ += " fill=\"";
    out_ += background_colour;
    out_ += '"';
    // The pen is rebuilt from colour and width alone, so the dashes of p are not passed on.
    append_pen({p.colour, p.width});
    out_ += "/>\n";
}

void svg_canvas::text(double x, double y, std::string_view text, const text_style& s)
{
    out_ += "<text";
    // translate moves the origin to (x, y), and rotate(-90) turns the text to read upward. The x
    // and y attributes are left out here, since they would shift the text again within the turned
    // system.
    if (s.vertical) {
        out_ += " transform=\"translate(";
        append_pixels(out_, x);
        out_ += ' ';
        append_pixels(out_, y);
        out_ += ") rotate(-90)\"";
    } else {
        append_attribute(out_, "x", x);
        append_attribute(out_, "y", y);
    }
    out_ += " font-size=\"";
    append_pixels(out_, s.size);
    out_ += "\" text-anchor=\"";
    out_ += anchor_name(s.anchor);
    out_ += "\" fill=\"";
    out_ += s.colour;
    out_ += '"';
    if (s.bold) out_ += " font-weight=\"bold\"";
    out_ += '>';
    out_ += xml_escape(text);
    out_ += "</text>\n";
}

// The group stays open for the elements that follow; each call needs a matching end_sequence
// before finish, or the document is not well-formed.
void svg_canvas::begin_sequence(std::string_view name)
{
    out_ += "<g><title>";
    out_ += xml_escape(name);
    out_ += "</title>\n";
}

void svg_canvas::end_sequence() { out_ += "</g>\n"; }

// Moves the buffer out, so this has to be the last call on a canvas; the string left behind has
// unspecified content.
std::string svg_canvas::finish()
{
    out_ += "</svg>\n";
    return std::move(out_);
}

std::string render_svg(const std::vector<chart_sequence>& sequences, const chart_options& options)
{
    svg_canvas c(options.width, options.height, options.title);
    draw_chart(sequences, options, c);
    return c.finish();
}

// Only the title is set here; the size and the other options keep their chart_options defaults.
std::string render_chart(const std::vector<log_series>& series, std::string_view title)
{
    std::vector<chart_sequence> sequences;
    for (const log_series& s : series) sequences.push_back(chart_sequence_of(s, "", {}));
    chart_options options;
    options.title = std::string(title);
    return render_svg(sequences, options);
}

}  // namespace seqplot
