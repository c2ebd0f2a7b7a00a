// seqpack: stores the difficult factors of .elf sequences in .alq files.

#include <string>
#include <string_view>

#include "platform/command_options.h"
#include "platform/console.h"
#include "platform/ordered_jobs.h"
#include "platform/run_time_error.h"
#include "platform/text_file.h"
#include "platform/write_signals.h"
#include "seqpack/help_text.h"
#include "seqpack/pack_sequences.h"
#include "tal/prime_table.h"

using namespace platform;
using namespace numbers;
using namespace seqpack;

#ifndef SEQTOOLS_VERSION
#error "SEQTOOLS_VERSION is set by the build"
#endif

namespace {

constexpr std::string_view program_name = "seqpack";
// The two literals are joined at compile time, so SEQTOOLS_VERSION must expand to a quoted string:
// "X" gives "seqpack X".
constexpr std::string_view version_line = "seqpack " SEQTOOLS_VERSION;

enum option_id : int { help_option, version_option, quiet_option, jobs_option };

// '\0' stands for no short letter, so --version has only its long form; the trailing true marks an
// option that takes a value.
constexpr option_spec known_options[] = {
    {help_option, 'h', "help"},
    {version_option, '\0', "version"},
    {quiet_option, 'q', "quiet"},
    {jobs_option, 'j', "jobs", true},
};

void start_library(bool quiet)
{
    // The muting lasts for this block only, so the messages of the conversions still reach the
    // screen under -q.
    if (quiet) {
        const muted_screen muted;
        tal_init();
    } else {
        tal_init();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    refuse_writes_without_signals();
    const command_options options = read_command_options(argc, argv, known_options);
    // Help, version and usage problems come before the start-up, so that
    // they neither read nor write the prime table.
    text_writer& screen = text_writer::screen();
    // Tested ahead of options.problem: once -h is recorded, a problem elsewhere on the line does
    // not stop the help, and it also wins over --version.
    if (options.given(help_option)) {
        show_help();
        screen.flush();
        return exit_code::success;
    }
    if (options.given(version_option)) {
        screen.write(version_line);
        screen.end_line();
        screen.flush();
        return exit_code::success;
    }
    const std::string* jobs = options.value(jobs_option);
    const int workers = jobs == nullptr ? 1 : read_worker_count(*jobs);
    std::string problem = options.problem;
    // A count of 0 means the text after -j was refused. It can only arise with jobs set, since a
    // missing option gives 1, so the pointer is valid here. A problem found by the parser is kept.
    if (problem.empty() && workers == 0) problem = worker_count_problem(*jobs);
    if (!problem.empty()) {
        report_usage_problem(program_name, problem, usage_line);
        return exit_code::usage;
    }
    const bool quiet = options.given(quiet_option);
    start_library(quiet);
    // A parallel run that fails ends the program inside this call, after its own flush.
    const int code = pack_sequences(options.parameters, quiet, workers);
    screen.flush();
    return code;
}
