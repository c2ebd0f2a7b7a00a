#pragma once
// seqplot's command line: seqplot [--title TEXT] OUTPUT.svg FILE.log...,
// or -h / --help, or --version. Only arguments spelled exactly as one of
// these options are options, and "--" ends them, so that any file name can
// be given.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Exit codes beyond the DOS run-time error numbers of failed file
// operations (the values of sysexits.h).
constexpr int exit_wrong_usage = 64;
constexpr int exit_nothing_to_draw = 65;

struct plot_request {
    std::string output;
    std::vector<std::string> inputs;
    std::optional<std::string> title;
};

enum class command_kind { plot, help, version, wrong_usage };

struct command {
    command_kind kind = command_kind::wrong_usage;
    plot_request request;
    std::string problem;  // for wrong_usage: what is wrong, one line
};

// Reads the parameters (without the program name). A help or version
// option wins over everything else on the line, even over a problem.
command read_command_line(const std::vector<std::string_view>& parameters);

// Whether a name ends in ".svg" in any letter case.
bool has_svg_extension(std::string_view name);

// The help text, one entry per line.
const std::vector<std::string_view>& help_lines();

// The usage line and the hint shown after a problem with the command line.
const std::vector<std::string_view>& usage_lines();

// "seqplot <version>".
std::string version_line();
