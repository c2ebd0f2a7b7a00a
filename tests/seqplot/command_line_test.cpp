/*
 * Checks how the parameters of seqplot become a command: a plot request, help, version or a usage
 * problem with its exact message. One table covers which parameters count as options and which
 * errors are reported, and separate tests follow the option values into the request. The flag
 * passed to read_command_line tells whether PNG output is available, so both answers are tested in
 * one build. The last tests hold the version line and the help text to their form.
 */
#include "seqplot/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "platform/command_options.h"

using namespace platform;
using namespace seqplot;

namespace {

// The problem is compared in every case and is empty unless the usage is wrong. The output and
// inputs are compared for plots alone, so the other cases leave them empty.
struct command_case {
    std::vector<std::string_view> parameters;
    command_kind kind;
    std::string output;
    std::vector<std::string> inputs;
    std::string problem;
};

// Brackets around each parameter keep the borders visible in a failure message: "--title", "a b"
// is shown as [--title][a b], and an empty parameter as [].
std::string shown(const std::vector<std::string_view>& parameters)
{
    std::string what;
    for (std::string_view p : parameters) {
        what += '[';
        what += p;
        what += ']';
    }
    return what;
}

// Options come before the parameters: the first parameter that is no option
// ends them, and so does "--"; "-" with a digit is a parameter.
TEST(read_command_line, takes_the_options_before_the_operands)
{
    using k = command_kind;
    // Help is given even behind an unknown option, and the first of -h and --version decides. The
    // extension counts in either case of letters but needs a name before it, so ".svg" is refused.
    // The numbers tried lie just outside their ranges, such as 479 for a least width of 480, and
    // 4294967296 is one more than 32 bits hold.
    const command_case cases[] = {
        {{"out.svg", "276.log"}, k::plot, "out.svg", {"276.log"}, ""},
        {{"OUT.SVG", "a.log", "b.log"}, k::plot, "OUT.SVG", {"a.log", "b.log"}, ""},
        {{"out.PNG", "a.log"}, k::plot, "out.PNG", {"a.log"}, ""},
        {{"--title", "Lehmer", "o.svg", "276.log"}, k::plot, "o.svg", {"276.log"}, ""},
        {{"o.svg", "--title=x", "276.log"}, k::plot, "o.svg", {"--title=x", "276.log"}, ""},
        {{"o.svg", "x.log", "--help"}, k::plot, "o.svg", {"x.log", "--help"}, ""},
        {{"--", "-o.svg", "-h", "--version"}, k::plot, "-o.svg", {"-h", "--version"}, ""},
        {{"-5.svg", "-6.log"}, k::plot, "-5.svg", {"-6.log"}, ""},
        {{"o.svg", "-"}, k::plot, "o.svg", {"-"}, ""},
        {{"-q", "--quiet", "o.svg", "a.log"}, k::plot, "o.svg", {"a.log"}, ""},
        {{"-h"}, k::help, "", {}, ""},
        {{"--bogus", "-h"}, k::help, "", {}, ""},
        {{"--version"}, k::version, "", {}, ""},
        {{"-h", "--version"}, k::help, "", {}, ""},
        {{}, k::wrong_usage, "", {}, "an output file and at least one .log file are needed"},
        {{"o.svg"}, k::wrong_usage, "", {}, "at least one .log file is needed after the output file"},
        {{"276.log", "564.log"}, k::wrong_usage, "", {}, "the output file's name must end in .svg or .png: 276.log"},
        {{".svg", "x.log"}, k::wrong_usage, "", {}, "the output file's name must end in .svg or .png: .svg"},
        {{"-x", "o.svg", "a.log"}, k::wrong_usage, "", {}, "unknown option -x"},
        {{"--help=yes", "o.svg", "a.log"}, k::wrong_usage, "", {}, "unknown option --help=yes"},
        {{"--titles", "o.svg", "a.log"}, k::wrong_usage, "", {}, "unknown option --titles"},
        {{"--title"}, k::wrong_usage, "", {}, "--title needs a value"},
        {{"--width", "479", "o.svg", "a.log"},
         k::wrong_usage,
         "",
         {},
         "--width needs a whole number from 480 to 4000: 479"},
        {{"--height=3001", "o.svg", "a.log"},
         k::wrong_usage,
         "",
         {},
         "--height needs a whole number from 320 to 3000: 3001"},
        {{"--from", "1e3", "o.svg", "a.log"},
         k::wrong_usage,
         "",
         {},
         "--from needs a whole number from 0 to 4294967295: 1e3"},
        {{"--xmax", "4294967296", "o.svg", "a.log"},
         k::wrong_usage,
         "",
         {},
         "--xmax needs a whole number from 0 to 4294967295: 4294967296"},
        {{"--from", "10", "--xmax", "9", "o.svg", "a.log"}, k::wrong_usage, "", {}, "--from 10 is above --xmax 9"},
    };
    for (const command_case& c : cases) {
        command got = read_command_line(c.parameters, true);
        EXPECT_EQ(got.kind, c.kind) << shown(c.parameters);
        EXPECT_EQ(got.problem, c.problem) << shown(c.parameters);
        // A request is only looked at where a plot is expected; for the other kinds the table says
        // nothing about it.
        if (c.kind == k::plot) {
            EXPECT_EQ(got.request.output, c.output) << shown(c.parameters);
            EXPECT_EQ(got.request.inputs, c.inputs) << shown(c.parameters);
        }
    }
}

TEST(read_command_line, takes_the_values_of_the_options)
{
    // The height 4000 would do as a width but is above the limit of 3000 for heights. The bad
    // value is reported although "x" is no valid output name and no .log file follows: option
    // values come first.
    command c = read_command_line({"--title=a=b", "--width", "1200", "--height=4000", "x"}, true);
    EXPECT_EQ(c.problem, "--height needs a whole number from 320 to 3000: 4000");
    c = read_command_line(
        {"--title=a=b", "--width", "1200", "--height=700", "--from", "0", "--xmax=65536", "-q", "o.png", "a.log"},
        true);
    // The checks below read the request, which has a meaning only for a plot, so the test stops
    // here otherwise and prints the problem.
    ASSERT_EQ(c.kind, command_kind::plot) << c.problem;
    // The option is split at its first "=", and later ones belong to the value.
    EXPECT_EQ(c.request.title, "a=b");
    EXPECT_EQ(c.request.width, 1200);
    EXPECT_EQ(c.request.height, 700);
    EXPECT_EQ(c.request.range.from, 0u);
    EXPECT_EQ(c.request.range.to, 65536u);
    EXPECT_TRUE(c.request.quiet);
    // There is no option for the format: it follows from the extension of o.png.
    EXPECT_EQ(c.request.format, picture_format::png);

    // An empty value behind "=" is a value, unlike a bare "--title" at the end, which is refused.
    // The options not given keep their defaults.
    c = read_command_line({"--title=", "o.svg", "a.log"}, true);
    EXPECT_EQ(c.request.title, "");
    EXPECT_EQ(c.request.width, default_chart_width);
    EXPECT_FALSE(c.request.range.from || c.request.range.to || c.request.quiet);
}

TEST(read_command_line, refuses_a_png_without_cairo)
{
    // The PNG is refused while the command line is read, before any input is opened. The same flag
    // leaves an .svg output alone.
    command c = read_command_line({"o.png", "a.log"}, false);
    EXPECT_EQ(c.kind, command_kind::wrong_usage);
    EXPECT_EQ(c.problem, "this seqplot was built without cairo and writes no PNG: o.png");
    EXPECT_EQ(read_command_line({"o.svg", "a.log"}, false).kind, command_kind::plot);
}

TEST(version_line, names_the_program_and_its_version)
{
    std::string v = version_line();
    EXPECT_EQ(v.rfind("seqplot ", 0), 0u);
    // "seqplot " is 8 characters long, so something must follow the name.
    EXPECT_GT(v.size(), 8u);
}

TEST(help_lines, fit_a_terminal_of_80_columns_and_end_with_the_exit_codes)
{
    bool exit_codes = false;
    for (std::string_view line : help_lines()) {
        // At most 79 characters leave the last column of the terminal free.
        EXPECT_LT(line.size(), 80u) << line;
        exit_codes = exit_codes || line == "Exit codes:";
    }
    EXPECT_TRUE(exit_codes);
    // The table every program's help ends with.
    const std::span<const std::string_view> table = exit_code_lines();
    // The subtraction from end() below is valid only if the help has at least as many lines as the
    // table, so a shorter help must stop the test here.
    ASSERT_GE(help_lines().size(), table.size());
    EXPECT_TRUE(std::equal(table.begin(), table.end(), help_lines().end() - static_cast<std::ptrdiff_t>(table.size())));
}

}  // namespace
