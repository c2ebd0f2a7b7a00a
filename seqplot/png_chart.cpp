#include "seqplot/png_chart.h"

#ifdef SEQTOOLS_HAVE_CAIRO

#include <cairo.h>

#include <cmath>
#include <numbers>
#include <string_view>

#include "platform/plain_text_writer.h"
#include "platform/run_time_error.h"
#include "seqplot/canvas.h"
#include "seqplot/xml_text.h"

using namespace platform;

namespace seqplot {

namespace {

constexpr const char* font_family = "DejaVu Sans";
constexpr double hex_digit_range = 255.0;
constexpr int hex_base = 16;

struct rgb {
    double red, green, blue;
};

int hex_value(char c)
{
    // A character that is no hex digit counts as 0, so a malformed colour still gives some colour
    // instead of an error.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// "#rrggbb" as cairo's fractions.
rgb colour_of(std::string_view hex)
{
    // Position 0 is the "#", so the pairs start at 1, 3 and 5. "#ff8000" gives 1, 128/255 (about
    // 0.502) and 0; a pair missing from a short string gives 0.
    auto component = [&](std::size_t at) {
        if (hex.size() < at + 2) return 0.0;
        return (hex_value(hex[at]) * hex_base + hex_value(hex[at + 1])) / hex_digit_range;
    };
    return {component(1), component(3), component(5)};
}

// Collects the whole numbers in the text; any other character only ends a number, so "6,3" and "6
// 3" both give 6 and 3. An empty text gives no lengths.
std::vector<double> dash_lengths(std::string_view dashes)
{
    std::vector<double> lengths;
    double value = 0;
    bool in_number = false;
    for (char c : dashes) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            in_number = true;
        } else if (in_number) {
            lengths.push_back(value);
            value = 0;
            in_number = false;
        }
    }
    // The last number has no character after it to end it.
    if (in_number) lengths.push_back(value);
    return lengths;
}

// Owns the cairo surface and the context that draws on it, from construction to destruction. The
// drawing methods must come before write(), which saves the picture as it stands then.
class cairo_canvas final : public canvas {
public:
    cairo_canvas(int width, int height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)), cr_(cairo_create(surface_))
    {
        // A new RGB24 image starts out black, so the background is painted white before anything
        // else.
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    }
    ~cairo_canvas() override
    {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    // A copy would hold the same two pointers and release them a second time.
    cairo_canvas(const cairo_canvas&) = delete;
    cairo_canvas& operator=(const cairo_canvas&) = delete;

    void line(double x1, double y1, double x2, double y2, const pen& p) override
    {
        cairo_move_to(cr_, x1, y1);
        cairo_line_to(cr_, x2, y2);
        stroke(p);
    }
    void frame(double x, double y, double width, double height, const pen& p) override
    {
        cairo_rectangle(cr_, x, y, width, height);
        stroke(p);
    }
    void polyline(const std::vector<chart_point>& points, const pen& p) override
    {
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Chart points come in tenths of a pixel, while cairo is given pixels: 1234 becomes
            // 123.4.
            double x = static_cast<double>(points[i].x) / tenths_per_pixel;
            double y = static_cast<double>(points[i].y) / tenths_per_pixel;
            if (i == 0)
                cairo_move_to(cr_, x, y);
            else
                cairo_line_to(cr_, x, y);
        }
        stroke(p);
    }
    void dot(double x, double y, double radius, std::string_view colour) override
    {
        circle(x, y, radius);
        set_colour(colour);
        cairo_fill(cr_);
    }
    void ring(double x, double y, double radius, const pen& p) override
    {
        circle(x, y, radius);
        // The white inside hides the lines drawn earlier under the ring. The fill keeps the path,
        // because the stroke that follows needs it for the outline.
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_fill_preserve(cr_);
        // Only colour and width are passed on, so the outline does not take over the dashes of
        // `p`.
        stroke({p.colour, p.width});
    }
    void text(double x, double y, std::string_view text, const text_style& s) override
    {
        std::string utf8 = well_formed_text(text);
        cairo_select_font_face(cr_, font_family, CAIRO_FONT_SLANT_NORMAL,
                               s.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, s.size);
        cairo_text_extents_t extents;
        cairo_text_extents(cr_, utf8.c_str(), &extents);
        // Cairo starts text at its left end, so the start is moved back by half or all of the
        // advance: for a width of 40, by 20 for the middle and 40 for the end.
        double shift = s.anchor == text_anchor::middle ? extents.x_advance / 2
                       : s.anchor == text_anchor::end  ? extents.x_advance
                                                       : 0;
        // Moving the origin to (x, y) before turning makes the text rotate about its own anchor,
        // and the shift then runs along the text's direction. The restore undoes both for the next
        // shape.
        cairo_save(cr_);
        cairo_translate(cr_, x, y);
        // With y growing downwards, a negative angle turns counterclockwise, so the text reads
        // from bottom to top.
        if (s.vertical) cairo_rotate(cr_, -std::numbers::pi / 2);
        cairo_move_to(cr_, -shift, 0);
        set_colour(s.colour);
        cairo_show_text(cr_, utf8.c_str());
        cairo_restore(cr_);
    }
    void begin_sequence(std::string_view) override {}
    void end_sequence() override {}

    void write(const std::string& path)
    {
        plain_text_writer out(path);
        cairo_surface_flush(surface_);
        // A cairo context keeps its first error and ignores later drawing calls, so this one check
        // covers creation and all drawing before it.
        cairo_status_t status = cairo_status(cr_);
        if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png_stream(surface_, &write_piece, &out);
        if (status != CAIRO_STATUS_SUCCESS)
            run_time_error(dos_error::write_error, path, cairo_status_to_string(status));
        out.close();
    }

private:
    // Cairo takes a plain function pointer, hence a static method; the writer travels through
    // `closure`. It is called repeatedly, each time with the next piece of the PNG.
    static cairo_status_t write_piece(void* closure, const unsigned char* data, unsigned int length)
    {
        static_cast<plain_text_writer*>(closure)->write(std::string_view(reinterpret_cast<const char*>(data), length));
        return CAIRO_STATUS_SUCCESS;
    }
    void set_colour(std::string_view hex)
    {
        rgb c = colour_of(hex);
        cairo_set_source_rgb(cr_, c.red, c.green, c.blue);
    }
    void circle(double x, double y, double radius)
    {
        // Without a new sub-path, cairo_arc would draw a line from the current point to the
        // circle, and cairo_show_text leaves such a point behind.
        cairo_new_sub_path(cr_);
        cairo_arc(cr_, x, y, radius, 0, 2 * std::numbers::pi);
    }
    void stroke(const pen& p)
    {
        set_colour(p.colour);
        cairo_set_line_width(cr_, p.width);
        std::vector<double> dashes = dash_lengths(p.dashes);
        // Set at every stroke, so that dashes never carry over from an earlier pen; a count of 0
        // switches dashing off and gives a solid line.
        cairo_set_dash(cr_, dashes.data(), static_cast<int>(dashes.size()), 0);
        // Stroking also clears the path, so the next shape starts empty.
        cairo_stroke(cr_);
    }

    // Must stay declared before `cr_`: members are initialised in this order, and the context is
    // created from the surface.
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

}  // namespace

bool png_output_built_in() { return true; }

void write_png_chart(const std::string& path, const std::vector<chart_sequence>& sequences,
                     const chart_options& options)
{
    cairo_canvas c(options.width, options.height);
    draw_chart(sequences, options, c);
    c.write(path);
}

}  // namespace seqplot

#else

namespace seqplot {

// main passes this answer to read_command_line, which decides there about output names ending in
// .png.
bool png_output_built_in() { return false; }

// Writes no file and reports nothing; it lets plot_sequences call the same function in both
// builds.
void write_png_chart(const std::string&, const std::vector<chart_sequence>&, const chart_options&) {}

}  // namespace seqplot

#endif
