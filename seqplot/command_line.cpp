#include "seqplot/command_line.h"

#include <utility>

#ifndef SEQTOOLS_VERSION
#error "SEQTOOLS_VERSION is set by the build"
#endif

namespace {

constexpr std::string_view svg_extension = ".svg";
constexpr std::string_view title_option = "--title";

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

command wrong_usage(std::string problem)
{
    command c;
    c.kind = command_kind::wrong_usage;
    c.problem = std::move(problem);
    return c;
}

}  // namespace

bool has_svg_extension(std::string_view name)
{
    if (name.size() <= svg_extension.size())
        return false;
    std::string_view tail = name.substr(name.size() - svg_extension.size());
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (lower(tail[i]) != svg_extension[i])
            return false;
    return true;
}

command read_command_line(const std::vector<std::string_view>& parameters)
{
    plot_request request;
    std::vector<std::string_view> operands;
    std::string problem;
    bool options_ended = false, help = false, version = false;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        std::string_view p = parameters[i];
        if (options_ended || p.size() < 2 || p[0] != '-') {
            operands.push_back(p);
        } else if (p == "--") {
            options_ended = true;
        } else if (p == "-h" || p == "--help") {
            help = true;
        } else if (p == "--version") {
            version = true;
        } else if (p == title_option) {
            if (i + 1 < parameters.size())
                request.title = std::string(parameters[++i]);
            else if (problem.empty())
                problem = "--title needs a text";
        } else if (p.starts_with(title_option) && p[title_option.size()] == '=') {
            request.title = std::string(p.substr(title_option.size() + 1));
        } else if (problem.empty()) {
            problem = std::string("unknown option ") += p;
        }
    }
    if (help)
        return {command_kind::help, {}, {}};
    if (version)
        return {command_kind::version, {}, {}};
    if (!problem.empty())
        return wrong_usage(problem);
    if (operands.size() < 2)
        return wrong_usage(operands.empty()
                               ? "an output file and at least one .log file are needed"
                               : "at least one .log file is needed after the output file");
    if (!has_svg_extension(operands.front()))
        return wrong_usage("the output file's name must end in .svg: " +
                           std::string(operands.front()));
    request.output = std::string(operands.front());
    for (std::size_t i = 1; i < operands.size(); ++i)
        request.inputs.emplace_back(operands[i]);
    return {command_kind::plot, std::move(request), {}};
}

const std::vector<std::string_view>& help_lines()
{
    static const std::vector<std::string_view> lines = {
        "",
        "",
        "SEQPLOT: a utility for plotting Aliquot Sequences.",
        "Draws the .LOG files that SEQGROW writes (a line for each term with the",
        "index and the (base 10) logarithm) as one SVG line chart of 800 x 500",
        "pixels: the logarithm against the index, one line for each sequence,",
        "labelled in a legend by the base name of its file.",
        "",
        "Usage:",
        "",
        "   seqplot [--title TEXT] OUTPUT.svg FILE.log...",
        "",
        "Examples:",
        "",
        "   seqplot 276.svg 276.log      A single sequence",
        "",
        "   seqplot lehmer.svg 276.log 552.log 564.log 660.log 966.log",
        "                                Several sequences in one chart",
        "",
        "   seqplot --title \"Below 1000\" small.svg *.log",
        "                                A chart with a title of its own",
        "",
        "Options:",
        "",
        "   -h, --help                   This text",
        "   --version                    The program's name and version",
        "   --title TEXT                 The chart's title (default: \"Aliquot",
        "                                sequence NAME\" or \"Aliquot sequences\")",
        "   --                           Ends the options",
        "",
        "The name of the output file must end in .svg. Lines of a .LOG file that",
        "are neither blank nor an index and a logarithm are skipped with a warning.",
        "Exit codes: 0 done, 64 wrong usage, 65 nothing to draw, and for a failed",
        "file operation the DOS run-time error number (2, 3, 5, 100, 101).",
    };
    return lines;
}

const std::vector<std::string_view>& usage_lines()
{
    static const std::vector<std::string_view> lines = {
        "Usage: seqplot [--title TEXT] OUTPUT.svg FILE.log...",
        "Try 'seqplot --help' for more information.",
    };
    return lines;
}

std::string version_line() { return std::string("seqplot ") + SEQTOOLS_VERSION; }
