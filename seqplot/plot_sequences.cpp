#include "seqplot/plot_sequences.h"

#include <cstdio>
#include <string_view>

#include "platform/plain_text_writer.h"
#include "seqplot/svg_chart.h"

namespace {

void warn(std::string_view message)
{
    std::fprintf(stderr, "seqplot: %.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace

std::string skipped_lines_warning(const std::string& path, const log_reading& reading)
{
    if (reading.malformed_lines == 0)
        return "";
    std::string where = path + ": ";
    std::string first = std::to_string(reading.first_malformed_line);
    if (reading.malformed_lines == 1)
        return where + "line " + first + " skipped: not an index and a logarithm";
    return where + std::to_string(reading.malformed_lines) + " lines skipped, the first is line " +
           first + ": not an index and a logarithm";
}

int plot_sequences(const plot_request& request)
{
    std::vector<log_series> drawn;
    for (const std::string& path : request.inputs) {
        log_reading reading = read_log_file(path);
        if (std::string w = skipped_lines_warning(path, reading); !w.empty())
            warn(w);
        if (reading.series.points.empty()) {
            warn(path + ": no terms; not drawn");
            continue;
        }
        drawn.push_back(std::move(reading.series));
    }
    if (drawn.empty()) {
        warn(std::string("nothing to draw: none of the files holds a term; ") + request.output +
             " not written");
        return exit_nothing_to_draw;
    }
    std::string svg = render_chart(drawn, request.title ? *request.title : default_title(drawn));
    plain_text_writer out(request.output);
    out.write(svg);
    out.close();
    return 0;
}
