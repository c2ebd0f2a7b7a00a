/*
 * Turns the program's parameters into one command: show the help, show the version, report wrong
 * usage, or plot with a filled-in request. read_options walks the options at the front, storing
 * their values and keeping the first problem; read_command_line then decides which outcome wins
 * and checks what follows the options, the output file and the inputs. Nothing is printed and no
 * file is opened here: problems travel back as text in the command. The fixed texts for help,
 * usage and version are here too.
 */
#include "seqplot/command_line.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/command_options.h"
#include "tal/decimal_digits.h"

using namespace platform;
using namespace numbers;

namespace seqplot {

#ifndef SEQTOOLS_VERSION
#error "SEQTOOLS_VERSION is set by the build"
#endif

namespace {

constexpr std::string_view svg_extension = ".svg";
constexpr std::string_view png_extension = ".png";

// Changes only A to Z, independent of the locale; other bytes pass through as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the name is lowered, so `extension` must be given in lower case: "Plot.SVG" matches ".svg".
bool ends_with_ignoring_case(std::string_view name, std::string_view extension)
{
    // A name that is nothing but the extension, such as ".svg", does not count. The check also
    // keeps the subtraction below from wrapping.
    if (name.size() <= extension.size()) return false;
    std::string_view tail = name.substr(name.size() - extension.size());
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (lower(tail[i]) != extension[i]) return false;
    return true;
}

// Whether a parameter is an option: "-" and a letter or a second "-".
bool is_option(std::string_view p) { return p.size() >= 2 && p[0] == '-' && !is_decimal_digit(p[1]); }

// A whole number in decimal digits from `least` to `most`, or nothing.
std::optional<std::uint32_t> whole_number(std::string_view text, std::uint32_t least, std::uint32_t most)
{
    if (text.empty()) return std::nullopt;
    // Rules out signs, spaces and fractions before the conversion. Leading zeros pass: "0800" is
    // 800.
    for (char c : text)
        if (!is_decimal_digit(c)) return std::nullopt;
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone can still be too large: 4294967296 does not fit 32 bits and arrives here as an
    // error, not as a wrapped value.
    if (error != std::errc() || end != text.data() + text.size() || value < least || value > most) return std::nullopt;
    return value;
}

// The options that take a value.
enum class valued_option { title, width, height, from, xmax };

struct valued_option_name {
    std::string_view name;
    valued_option option;
};

// Each name is matched whole, either alone or followed by "=" and the value. A new entry needs its
// case in take_value as well.
constexpr valued_option_name valued_options[] = {
    {"--title", valued_option::title}, {"--width", valued_option::width}, {"--height", valued_option::height},
    {"--from", valued_option::from},   {"--xmax", valued_option::xmax},
};

// Indexes are 32-bit, so --from and --xmax accept the type's whole range.
constexpr std::uint32_t largest_index = std::numeric_limits<std::uint32_t>::max();

// Gives for example "--width needs a whole number from 480 to 4000: 50".
std::string number_problem(std::string_view name, std::uint32_t least, std::uint32_t most, std::string_view value)
{
    return std::string(name) + " needs a whole number from " + std::to_string(least) + " to " + std::to_string(most) +
           ": " + std::string(value);
}

// Takes the value of one option into the request; returns the problem, or "".
std::string take_value(plot_request& r, const valued_option_name& o, std::string_view value)
{
    // Stores the number only when it is within its limits; after a problem the request keeps the
    // value it had.
    auto number = [&](std::uint32_t least, std::uint32_t most, auto&& store) -> std::string {
        std::optional<std::uint32_t> n = whole_number(value, least, most);
        if (!n) return number_problem(o.name, least, most, value);
        store(*n);
        return "";
    };
    switch (o.option) {
        // Any text will do as a title, the empty one of "--title=" included.
        case valued_option::title: r.title = std::string(value); return "";
        case valued_option::width:
            return number(smallest_chart_width, largest_chart_width,
                          [&](std::uint32_t n) { r.width = static_cast<int>(n); });
        case valued_option::height:
            return number(smallest_chart_height, largest_chart_height,
                          [&](std::uint32_t n) { r.height = static_cast<int>(n); });
        case valued_option::from: return number(0, largest_index, [&](std::uint32_t n) { r.range.from = n; });
        case valued_option::xmax: return number(0, largest_index, [&](std::uint32_t n) { r.range.to = n; });
    }
    // Every option returns within the switch; this line gives the function a result on the path
    // behind it.
    return "";
}

command wrong_usage(std::string problem)
{
    command c;
    c.kind = command_kind::wrong_usage;
    c.problem = std::move(problem);
    return c;
}

// What read_options found. operands_begin is the index of the first parameter behind the options
// and equals the number of parameters when nothing follows them.
struct option_reading {
    plot_request request;
    std::size_t operands_begin = 0;
    bool help = false, version = false;
    std::string problem;  // the first one
};

option_reading read_options(const std::vector<std::string_view>& parameters)
{
    option_reading o;
    // Later problems are dropped, so the user sees the leftmost one. An empty text, take_value's
    // sign of success, changes nothing.
    auto note = [&](std::string problem) {
        if (o.problem.empty()) o.problem = std::move(problem);
    };
    std::size_t i = 0;
    // Stops at the first parameter that is no option, so options have to come before the output
    // file: in "a.svg -q" the "-q" is taken as an input file. A lone "-" and "-5" also end the
    // options.
    for (; i < parameters.size() && is_option(parameters[i]); ++i) {
        std::string_view p = parameters[i];
        if (p == "--") {
            // Steps over the "--" itself, so that a file name beginning with "-" can follow as an
            // operand.
            ++i;
            break;
        }
        if (p == "-h" || p == "--help") {
            o.help = true;
            // Reading goes on after --help and --version; which of them counts is settled in
            // read_command_line.
            continue;
        }
        if (p == "--version") {
            o.version = true;
            continue;
        }
        if (p == "-q" || p == "--quiet") {
            o.request.quiet = true;
            continue;
        }
        const valued_option_name* found = nullptr;
        // Tells "--title=", a value that is present but empty, from "--title", whose value is the
        // next parameter.
        std::optional<std::string_view> value;
        for (const valued_option_name& v : valued_options) {
            // The second test reads the character behind the name. That is within p, because p
            // starts with the name and is not equal to it, so it is longer. "--widths" matches
            // neither way and is reported as unknown.
            if (p == v.name) {
                found = &v;
            } else if (p.starts_with(v.name) && p[v.name.size()] == '=') {
                found = &v;
                value = p.substr(v.name.size() + 1);
            }
        }
        if (!found) {
            note(std::string("unknown option ") += p);
            continue;
        }
        if (!value) {
            // At the end of the list there is no next parameter to take as the value.
            if (i + 1 == parameters.size()) {
                note(std::string(found->name) + " needs a value");
                continue;
            }
            // The next parameter is the value whatever it looks like: "--title --quiet" sets the
            // title "--quiet" and does not turn on quiet. Moving i here keeps the loop from
            // reading it again as an option.
            value = parameters[++i];
        }
        // When an option is repeated, its last valid value stays.
        note(take_value(o.request, *found, *value));
    }
    o.operands_begin = i;
    return o;
}

}  // namespace

// Goes by the ending alone, in upper or lower case; nothing is returned for any other name.
std::optional<picture_format> format_of(std::string_view name)
{
    if (ends_with_ignoring_case(name, svg_extension)) return picture_format::svg;
    if (ends_with_ignoring_case(name, png_extension)) return picture_format::png;
    return std::nullopt;
}

// The order of the checks decides what the user is told: help comes first, then version, then the
// first option problem, and only then the range and the files. So "--bogus --help" shows the help
// instead of an error.
command read_command_line(const std::vector<std::string_view>& parameters, bool png_built_in)
{
    option_reading o = read_options(parameters);
    if (o.help) return {command_kind::help, {}, {}};
    if (o.version) return {command_kind::version, {}, {}};
    if (!o.problem.empty()) return wrong_usage(o.problem);
    plot_request& r = o.request;
    // Needs both bounds, so it can run only after all options are read, as they may come in either
    // order. Equal bounds are allowed and leave a single index.
    if (r.range.from && r.range.to && *r.range.from > *r.range.to)
        return wrong_usage("--from " + std::to_string(*r.range.from) + " is above --xmax " +
                           std::to_string(*r.range.to));
    // operands_begin is never above the number of parameters, so this cannot wrap.
    std::size_t operands = parameters.size() - o.operands_begin;
    if (operands < 2)
        return wrong_usage(operands == 0 ? "an output file and at least one .log file are needed"
                                         : "at least one .log file is needed after the output file");
    std::string_view output = parameters[o.operands_begin];
    std::optional<picture_format> format = format_of(output);
    if (!format) return wrong_usage("the output file's name must end in .svg or .png: " + std::string(output));
    // Refused here, before any input is read, if the build cannot write the format.
    if (*format == picture_format::png && !png_built_in)
        return wrong_usage("this seqplot was built without cairo and writes no PNG: " + std::string(output));
    r.output = std::string(output);
    r.format = *format;
    // Inputs keep the order of the command line, and their names are not checked for an ending.
    for (std::size_t i = o.operands_begin + 1; i < parameters.size(); ++i) r.inputs.emplace_back(parameters[i]);
    // r refers to the request inside the local o, which is not used again, so its strings can be
    // moved out.
    return {command_kind::plot, std::move(r), {}};
}

// Both lists are built once, on the first call, and live until the program ends, so the reference
// returned stays valid. The text repeats the default size and the limits of chart.h as plain
// words; a change there has to be made here too.
const std::vector<std::string_view>& help_lines()
{
    static const std::vector<std::string_view> lines = {
        "",
        "",
        "SEQPLOT: a utility for plotting Aliquot Sequences.",
        "Draws the .LOG files that SEQGROW writes (a line for each term with the",
        "index and the (base 10) logarithm) as one line chart, SVG or PNG: the",
        "number of digits against the index, one line for each sequence with a",
        "ring at its largest term and a dot at its last, and a legend of the names",
        "and of how each sequence ended (read from the .ELF beside the .LOG).",
        "",
        "Usage:",
        "",
        "   seqplot [OPTION]... OUTPUT.svg|OUTPUT.png FILE.log...",
        "",
        "Examples:",
        "",
        "   seqplot 276.svg 276.log      A single sequence",
        "",
        "   seqplot lehmer.png 276.log 552.log 564.log 660.log 966.log",
        "                                Several sequences in one PNG picture",
        "",
        "   seqplot --from 1000 --xmax 1500 --title \"Below 1000\" small.svg *.log",
        "                                A part of the chart, with a title",
        "",
        "Options:",
        "",
        "   -h, --help                   This text",
        "   --version                    The program's name and version",
        "   -q, --quiet                  No warnings about skipped lines and files",
        "   --title TEXT                 The chart's title (default: \"Aliquot",
        "                                sequence NAME\" or \"Aliquot sequences\")",
        "   --width N, --height N        The picture's size in pixels (default",
        "                                800 x 500; 480 to 4000 x 320 to 3000)",
        "   --from N                     Draw the terms from index N on",
        "   --xmax N                     Draw the terms up to index N",
        "   --                           Ends the options",
        "",
        "The name of the output file must end in .svg or .png (PNG needs a build",
        "with cairo). Lines of a .LOG file that are neither blank nor an index and",
        "a logarithm are skipped with a warning.",
        "",
    };
    // Ends with the table of exit codes that every program's help ends with.
    static const std::vector<std::string_view> with_exit_codes = followed_by_exit_codes(lines);
    return with_exit_codes;
}

const std::vector<std::string_view>& usage_lines()
{
    static const std::vector<std::string_view> lines = {
        "Usage: seqplot [OPTION]... OUTPUT.svg|OUTPUT.png FILE.log...",
        "Try 'seqplot --help' for more information.",
    };
    return lines;
}

// SEQTOOLS_VERSION has to expand to something that can be appended to a string, such as a quoted
// literal.
std::string version_line() { return std::string("seqplot ") + SEQTOOLS_VERSION; }

}  // namespace seqplot
