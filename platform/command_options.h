#pragma once
// Reading a program's command line: the options first, then the parameters.
//
// "--" ends the options. "-" alone, a "-" followed by a digit or "$" (a
// negative bound such as -5 or -$A) and "?" are parameters, and the first
// parameter ends the options: everything behind it is a parameter too, so
// "10 -q" is two parameters. Long options are "--name", with a value
// "--name=value" or "--name value"; short ones "-q", several in one word
// "-qa", with a value "-j4" or "-j 4". An option the program does not know is
// a usage problem, and so is a value missing or given to an option without
// one.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One option a program knows. `id` is the program's own number for it; a
// short name '\0' or an empty long name means there is no such spelling.
struct option_spec {
    int id;
    char short_name;
    std::string_view long_name;
    bool takes_value = false;
};

struct given_option {
    int id;
    std::string value;  // empty for an option without a value
};

struct command_options {
    std::vector<given_option> options;    // in the order given
    std::vector<std::string> parameters;  // in the order given
    std::string problem;                  // the first usage problem, one line; empty when none

    bool given(int id) const;
    // The value of the last such option given; nullptr when it was not given.
    const std::string* value(int id) const;
};

// Reads the arguments (without the program name). Reading goes on behind an
// unknown option, so that a help option later on the line is still seen; it
// stops at a missing value.
command_options read_command_options(std::span<const std::string_view> arguments, std::span<const option_spec> known);

// The same for main's arguments: argv[1] .. argv[argc - 1].
command_options read_command_options(int argc, char** argv, std::span<const option_spec> known);

// On standard error: "<program>: <problem>", the usage line, and
// "Try '<program> --help' for more information.".
void report_usage_problem(std::string_view program, std::string_view problem, std::string_view usage_line);

// The table of exit codes, as the programs' help texts show it: the same
// for every program.
std::span<const std::string_view> exit_code_lines();

// A help text followed by that table.
std::vector<std::string_view> followed_by_exit_codes(std::vector<std::string_view> lines);

}  // namespace platform
