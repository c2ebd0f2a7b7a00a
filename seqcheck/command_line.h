#pragma once
// seqcheck's command line: seqcheck [-a] [-q] [FILE.elf...], or -h / --help,
// or --version. The options come before the files, and "--" ends them, so
// that any file name can be given (platform/command_options.h).

#include <string>
#include <string_view>
#include <vector>

#include "platform/run_time_error.h"

// The exit codes of a check, beyond the DOS run-time error numbers of failed
// file operations.
constexpr int exit_all_ok = exit_code::success;
constexpr int exit_errors_found = exit_code::data_fault;
constexpr int exit_wrong_usage = exit_code::usage;

enum class command_kind { check, help, version, wrong_usage };

struct command {
    command_kind kind = command_kind::wrong_usage;
    bool list_all = false;           // -a: every problem, not only the first error
    bool quiet = false;              // -q: seqcheck writes no banners, so nothing changes
    std::vector<std::string> files;  // none: every .elf file here
    std::string problem;             // for wrong_usage: what is wrong, one line
};

// Reads the parameters (without the program name). A help or version
// option wins over everything else on the line, even over a problem.
command read_command_line(const std::vector<std::string_view>& parameters);

const std::vector<std::string_view>& help_lines();
// The usage line shown after a problem with the command line.
constexpr std::string_view usage_line = "Usage: seqcheck [-a] [-q] [FILE.elf...]";
// "seqcheck <version>".
std::string version_line();
