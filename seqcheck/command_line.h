#pragma once
// seqcheck's command line: seqcheck [-a] [FILE.elf...], or -h / --help, or
// --version. Only arguments spelled exactly as one of these options are
// options, and "--" ends them, so that any file name can be given.

#include <string>
#include <string_view>
#include <vector>

// Exit codes beyond the DOS run-time error numbers of failed file
// operations.
constexpr int exit_all_ok = 0;
constexpr int exit_errors_found = 1;
constexpr int exit_wrong_usage = 64;  // as in sysexits.h

enum class command_kind { check, help, version, wrong_usage };

struct command {
    command_kind kind = command_kind::wrong_usage;
    bool list_all = false;           // -a: every problem, not only the first error
    std::vector<std::string> files;  // none: every .elf file here
    std::string problem;             // for wrong_usage: what is wrong, one line
};

// Reads the parameters (without the program name). A help or version
// option wins over everything else on the line, even over a problem.
command read_command_line(const std::vector<std::string_view>& parameters);

const std::vector<std::string_view>& help_lines();
// The usage line and the hint shown after a problem with the command line.
const std::vector<std::string_view>& usage_lines();
// "seqcheck <version>".
std::string version_line();
