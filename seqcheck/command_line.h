#pragma once
// seqcheck's command line: seqcheck [-a] [-q] [--format=tsv|json]
// [FILE.elf...], or -h / --help, or --version. The options come before the files, and "--" ends them, so
// that any file name can be given (platform/command_options.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run_time_error.h"
#include "seqcheck/verdict_record.h"

namespace seqcheck {

// Memory ran out: the DOS run-time error "heap overflow".
constexpr int exit_out_of_memory = 203;

enum class command_kind { check, help, version, wrong_usage };

struct command {
    command_kind kind = command_kind::wrong_usage;
    bool list_all = false;                 // -a: every problem, not only the first error
    bool quiet = false;                    // -q: seqcheck writes no banners, so nothing changes
    std::optional<verdict_format> format;  // --format: records in place of the summary lines
    std::vector<std::string> files;        // none: every .elf file here
    int workers = 1;                       // -j: files checked at once
    std::string problem;                   // for wrong_usage: what is wrong, one line
};

// Reads the parameters (without the program name). A help or version
// option wins over everything else on the line, even over a problem.
command read_command_line(const std::vector<std::string_view>& parameters);

const std::vector<std::string_view>& help_lines();
// The usage line shown after a problem with the command line.
constexpr std::string_view usage_line = "Usage: seqcheck [-a] [-q] [--format=tsv|json] [FILE.elf...]";
// "seqcheck <version>".
std::string version_line();

}  // namespace seqcheck
