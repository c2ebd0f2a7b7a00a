#include "seqplot/command_line.h"

#include <gtest/gtest.h>

namespace {

struct command_case {
    std::vector<std::string_view> parameters;
    command_kind kind;
    std::string output;
    std::vector<std::string> inputs;
    std::optional<std::string> title;
    std::string problem;
};

TEST(read_command_line, takes_exactly_spelled_options_and_the_operands)
{
    using k = command_kind;
    const command_case cases[] = {
        {{"out.svg", "276.log"}, k::plot, "out.svg", {"276.log"}, {}, ""},
        {{"OUT.SVG", "a.log", "b.log"}, k::plot, "OUT.SVG", {"a.log", "b.log"}, {}, ""},
        {{"--title", "Lehmer", "o.svg", "276.log"}, k::plot, "o.svg", {"276.log"}, "Lehmer", ""},
        {{"o.svg", "--title=", "276.log"}, k::plot, "o.svg", {"276.log"}, "", ""},
        {{"o.svg", "--title=a=b", "x"}, k::plot, "o.svg", {"x"}, "a=b", ""},
        {{"--", "-o.svg", "-h", "--version"}, k::plot, "-o.svg", {"-h", "--version"}, {}, ""},
        {{"o.svg", "-"}, k::plot, "o.svg", {"-"}, {}, ""},
        {{"-h"}, k::help, "", {}, {}, ""},
        {{"o.svg", "x.log", "--help"}, k::help, "", {}, {}, ""},
        {{"--bogus", "-h"}, k::help, "", {}, {}, ""},
        {{"--version"}, k::version, "", {}, {}, ""},
        {{"-h", "--version"}, k::help, "", {}, {}, ""},
        {{}, k::wrong_usage, "", {}, {}, "an output file and at least one .log file are needed"},
        {{"o.svg"}, k::wrong_usage, "", {}, {}, "at least one .log file is needed after the output file"},
        {{"276.log", "564.log"}, k::wrong_usage, "", {}, {},
         "the output file's name must end in .svg: 276.log"},
        {{".svg", "x.log"}, k::wrong_usage, "", {}, {}, "the output file's name must end in .svg: .svg"},
        {{"-x", "o.svg", "a.log"}, k::wrong_usage, "", {}, {}, "unknown option -x"},
        {{"--help=yes", "o.svg", "a.log"}, k::wrong_usage, "", {}, {}, "unknown option --help=yes"},
        {{"-help", "o.svg", "a.log"}, k::wrong_usage, "", {}, {}, "unknown option -help"},
        {{"--titles", "o.svg", "a.log"}, k::wrong_usage, "", {}, {}, "unknown option --titles"},
        {{"o.svg", "a.log", "--title"}, k::wrong_usage, "", {}, {}, "--title needs a text"},
    };
    for (const command_case& c : cases) {
        std::string what;
        for (std::string_view p : c.parameters) {
            what += '[';
            what += p;
            what += ']';
        }
        command got = read_command_line(c.parameters);
        EXPECT_EQ(got.kind, c.kind) << what;
        EXPECT_EQ(got.problem, c.problem) << what;
        if (c.kind == k::plot) {
            EXPECT_EQ(got.request.output, c.output) << what;
            EXPECT_EQ(got.request.inputs, c.inputs) << what;
            EXPECT_EQ(got.request.title, c.title) << what;
        }
    }
}

TEST(version_line, names_the_program_and_its_version)
{
    std::string v = version_line();
    EXPECT_EQ(v.rfind("seqplot ", 0), 0u);
    EXPECT_GT(v.size(), 8u);
}

TEST(help_lines, fit_a_terminal_of_80_columns)
{
    for (std::string_view line : help_lines())
        EXPECT_LT(line.size(), 80u) << line;
}

}  // namespace
