// seqplot: draws the .log files of aliquot sequences as one line chart, SVG or PNG.

#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/text_file.h"
#include "platform/write_signals.h"
#include "seqplot/command_line.h"
#include "seqplot/plot_sequences.h"
#include "seqplot/png_chart.h"

using namespace platform;
using namespace seqplot;

namespace {

void show_lines(const std::vector<std::string_view>& lines)
{
    text_writer& screen = text_writer::screen();
    screen.write_lines(lines);
    screen.flush();
}

}  // namespace

int main(int argc, char** argv)
{
    // Comes first, so that it is in force before anything is written to the screen or a file.
    refuse_writes_without_signals();
    std::vector<std::string_view> parameters(argv + 1, argv + argc);
    command c = read_command_line(parameters, png_output_built_in());
    switch (c.kind) {
        case command_kind::help: show_lines(help_lines()); return 0;
        // The view refers to a temporary string, which lives until the end of this full expression
        // and so outlasts the call.
        case command_kind::version: show_lines({version_line()}); return 0;
        case command_kind::wrong_usage:
            std::fprintf(stderr, "seqplot: %s\n", c.problem.c_str());
            // A string_view need not end in a null character, so the length is passed along.
            for (std::string_view line : usage_lines())
                std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
            return exit_code::usage;
        case command_kind::plot: return plot_sequences(c.request);
    }
    // Each case above returns; this serves a `kind` outside the four enumerators.
    return exit_code::usage;
}
