/*
 * Runs one plot from the input paths to the written picture. Each file is checked, read, joined
 * with its ending and cut to the chosen indexes; the chart is written only after the loop has gone
 * through all inputs, so an early return leaves the output alone. Errors that stop the run go
 * straight to stderr, while remarks about skipped material go through a filter that the quiet
 * option closes.
 */
#include "seqplot/plot_sequences.h"

#include <cstdio>
#include <string_view>

#include "platform/file_system.h"
#include "platform/plain_text_writer.h"
#include "seqplot/png_chart.h"
#include "seqplot/sequence_ending.h"
#include "seqplot/svg_chart.h"

using namespace platform;

namespace seqplot {

namespace {

void complain(std::string_view message)
{
    std::fprintf(stderr, "seqplot: %.*s\n", static_cast<int>(message.size()), message.data());
}

void write_chart(const plot_request& request, const std::vector<chart_sequence>& sequences,
                 const chart_options& options)
{
    // The PNG writer opens and closes its own file; the SVG is built as one string first and then
    // written.
    if (request.format == picture_format::png) {
        write_png_chart(request.output, sequences, options);
        return;
    }
    plain_text_writer out(request.output);
    out.write(render_svg(sequences, options));
    out.close();
}

}  // namespace

std::string skipped_lines_warning(const std::string& path, const log_reading& reading)
{
    if (reading.malformed_lines == 0) return "";
    std::string where = path + ": ";
    std::string first = std::to_string(reading.first_malformed_line);
    if (reading.malformed_lines == 1) return where + "line " + first + " skipped: not an index and a logarithm";
    return where + std::to_string(reading.malformed_lines) + " lines skipped, the first is line " + first +
           ": not an index and a logarithm";
}

bool is_not_a_sequence(const log_reading& reading)
{
    // A file with neither points nor bad lines is empty or blank; it is not refused but left out
    // later with a warning.
    return reading.series.points.empty() && reading.malformed_lines > 0;
}

int plot_sequences(const plot_request& request)
{
    auto warn = [&](std::string_view message) {
        if (!request.quiet) complain(message);
    };
    std::vector<chart_sequence> sequences;
    for (const std::string& path : request.inputs) {
        // Tested before reading, because read_log_file ends the program itself when it cannot open
        // a file, and this case has its own exit code and message.
        if (!is_regular_file(path)) {
            complain(path + ": no such .log file (missing, or not a regular file); " + request.output + " not written");
            return exit_not_a_sequence;
        }
        log_reading reading = read_log_file(path);
        if (is_not_a_sequence(reading)) {
            complain(path + ": not a .log file: no line is an index and a logarithm; " + request.output +
                     " not written");
            return exit_not_a_sequence;
        }
        if (std::string w = skipped_lines_warning(path, reading); !w.empty()) warn(w);
        if (reading.series.points.empty()) {
            warn(path + ": no terms; not drawn");
            continue;
        }
        // The ending is read from the whole series, before the index range is applied.
        std::string ending = ending_text(read_ending(path, reading.series));
        sequences.push_back(chart_sequence_of(reading.series, ending, request.range));
        // Whether any point lies in the range is known only after the conversion, so the sequence
        // is added first and taken back if it is empty.
        if (sequences.back().points.empty()) {
            warn(path + ": no terms in the chosen indexes; not drawn");
            sequences.pop_back();
        }
    }
    // Reached with nothing when each input was left out above. This is reported even in quiet
    // mode, since no picture is written.
    if (sequences.empty()) {
        complain(std::string("nothing to draw: none of the files holds a term") +
                 (request.range.from || request.range.to ? " in the chosen indexes; " : "; ") + request.output +
                 " not written");
        return exit_nothing_to_draw;
    }
    chart_options options;
    options.width = request.width;
    options.height = request.height;
    options.range = request.range;
    // A title given as an empty string still counts as given; the default is used only when there
    // is none.
    options.title = request.title ? *request.title : default_title(sequences);
    write_chart(request, sequences, options);
    return 0;
}

}  // namespace seqplot
