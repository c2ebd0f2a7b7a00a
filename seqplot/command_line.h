#pragma once
// seqplot's command line: seqplot [OPTION]... OUTPUT.svg|OUTPUT.png
// FILE.log..., or -h / --help, or --version. Options come before the
// parameters and "--" ends them; a "-" followed by a digit is a parameter.
// Long options take "--name=value" or "--name value".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run_time_error.h"
#include "seqplot/chart.h"

namespace seqplot {

// The shared exit codes in seqplot's terms.
constexpr int exit_nothing_to_draw = platform::exit_code::left_out;
constexpr int exit_not_a_sequence = platform::exit_code::not_found;

enum class picture_format { svg, png };

struct plot_request {
    std::string output;
    picture_format format = picture_format::svg;
    std::vector<std::string> inputs;
    std::optional<std::string> title;
    int width = default_chart_width;
    int height = default_chart_height;
    index_range range;
    bool quiet = false;
};

enum class command_kind { plot, help, version, wrong_usage };

struct command {
    command_kind kind = command_kind::wrong_usage;
    plot_request request;
    std::string problem;  // for wrong_usage: what is wrong, one line
};

// Reads the parameters (without the program name). A help or version
// option wins over everything else on the line, even over a problem.
// `png_built_in` tells whether an output name ending in .png can be served.
command read_command_line(const std::vector<std::string_view>& parameters, bool png_built_in);

// The picture format that an output name asks for by its extension (any
// letter case), or nothing.
std::optional<picture_format> format_of(std::string_view name);

// The help text, one entry per line: what the program does, its options and
// the exit codes.
const std::vector<std::string_view>& help_lines();

// The usage line and the hint shown after a problem with the command line.
const std::vector<std::string_view>& usage_lines();

// "seqplot <version>".
std::string version_line();

}  // namespace seqplot
