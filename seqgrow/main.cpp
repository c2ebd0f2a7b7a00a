// seqgrow: regenerates aliquot sequences from their .alq files into .elf
// text, .log files and summary lines.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/sequence_record.h"
#include "platform/command_options.h"
#include "platform/console.h"
#include "platform/ordered_jobs.h"
#include "platform/run_time_error.h"
#include "platform/text_file.h"
#include "platform/write_signals.h"
#include "seqgrow/expansion_run.h"
#include "seqgrow/help_text.h"
#include "seqgrow/progress_line.h"
#include "seqgrow/sequence_discovery.h"
#include "seqgrow/trial_division.h"
#include "seqgrow/upper_limit.h"
#include "tal/channels.h"
#include "tal/prime_table.h"

using namespace platform;
using namespace numbers;
using namespace formats;
using namespace seqgrow;

#ifndef SEQTOOLS_VERSION
#error "SEQTOOLS_VERSION is set by the build"
#endif

namespace {

constexpr std::string_view program_name = "seqgrow";
// The two literals are joined at compile time, so the build has to define SEQTOOLS_VERSION as a
// quoted string.
constexpr std::string_view version_line = "seqgrow " SEQTOOLS_VERSION;

// Keys that tie a row of known_options to the given() and value() lookups below; the rows stand in
// a different order from these names.
enum option_id : int {
    help_option,
    version_option,
    quiet_option,
    append_option,
    format_option,
    stop_at_cycle_option,
    jobs_option
};

// A '\0' stands for no short letter, and a final true marks an option that takes a value.
constexpr option_spec known_options[] = {
    {help_option, 'h', "help"},
    {version_option, '\0', "version"},
    {quiet_option, 'q', "quiet"},
    {append_option, 'a', "append"},
    {format_option, '\0', "format", true},
    {jobs_option, 'j', "jobs", true},
    {stop_at_cycle_option, '\0', "stop-at-cycle"},
};

// The parameter counts of the command line's forms.
constexpr std::size_t interval_parameters = 2;
// Three parameters fit no form and end in the default case of run.
constexpr std::size_t limit_parameters = 4;

void write_screen_line(std::string_view text)
{
    text_writer& screen = text_writer::screen();
    screen.write(text);
    screen.end_line();
}

// Four parameters: low high mantissa exponent. A quiet run leaves out the
// lines that show the limit.
int limit_mode(const std::vector<std::string>& p, summary_file& seqstat, expansion_run& settings, bool quiet)
{
    // Replaces the default limit set in main. A bad limit returns before seqstat.writer() is
    // called, so the summary file is not opened.
    if (!set_upper_limit(p[2], p[3])) {
        write_screen_line("Illegal parameter");
        return exit_code::usage;
    }
    // The interval bounds are read only in expand_interval, so a bad one is reported after these
    // lines.
    if (!quiet) {
        write_screen_line("Sequences expanded to a maximum value of:");
        channel_write("   ");
        tal_write(upper_limit);
        channel_end_line();
    }
    return expand_interval(p[0], p[1], seqstat, settings);
}

// Only the first character counts, so "?x" asks for help too; "? 5" has two parameters and is
// taken as an interval.
bool asks_for_help(const std::vector<std::string>& p) { return p.size() == 1 && p[0].starts_with('?'); }

// Acts on the parameters, as many as there are; returns the exit code.
int run(const std::vector<std::string>& p, summary_file& seqstat, expansion_run& settings, bool quiet)
{
    switch (p.size()) {
        case 0: return expand_all(seqstat, settings);
        case 1:
            // Tested before expand_one, which would look for a file of that name.
            if (asks_for_help(p)) {
                show_help();
                return exit_code::success;
            }
            return expand_one(p[0], seqstat, settings);
        case interval_parameters: return expand_interval(p[0], p[1], seqstat, settings);
        case limit_parameters: return limit_mode(p, seqstat, settings, quiet);
        default: write_screen_line("Illegal number of parameters. Program stopped."); return exit_code::usage;
    }
}

// The problem with the value of --format or of -j; empty when there is none.
std::string format_problem(const command_options& options)
{
    const std::string* jobs = options.value(jobs_option);
    // A count of 0 from read_worker_count marks an unusable value. With both values wrong, the one
    // of -j is reported.
    if (jobs != nullptr && read_worker_count(*jobs) == 0) return worker_count_problem(*jobs);
    const std::string* value = options.value(format_option);
    if (value == nullptr || read_record_format(*value)) return {};
    return "unknown format '" + *value + "' (tsv or json)";
}

// Help, version and usage problems come before the start-up, so that they
// neither read nor write the prime table and leave seqstat.dat alone.
std::optional<int> answer_options(const command_options& options)
{
    const std::string problem = options.problem.empty() ? format_problem(options) : options.problem;
    // Help and version win over a problem: "-h --format=xml" shows the help and returns success.
    if (options.given(help_option)) {
        show_help();
        show_option_help();
    } else if (options.given(version_option)) {
        write_screen_line(version_line);
    } else if (!problem.empty()) {
        report_usage_problem(program_name, problem, usage_line);
        return exit_code::usage;
    } else {
        return std::nullopt;
    }
    // main returns at once with this answer and does not reach its own flush.
    text_writer::screen().flush();
    return exit_code::success;
}

void start_library(bool quiet)
{
    if (quiet) {
        // Lives to the end of this block, so it covers tal_init and nothing after it.
        const muted_screen muted;
        tal_init();
    } else {
        tal_init();
    }
    fill_small_primes(small_prime_count);
}

}  // namespace

int main(int argc, char** argv)
{
    refuse_writes_without_signals();
    const command_options options = read_command_options(argc, argv, known_options);
    if (const std::optional<int> answered = answer_options(options)) return *answered;
    const std::string* format_name = options.value(format_option);
    const std::optional<record_format> format =
        format_name == nullptr ? std::nullopt : read_record_format(*format_name);
    // Records keep standard output to themselves; the help is no run.
    std::optional<records_on_screen> records;
    if (format && !asks_for_help(options.parameters)) {
        records.emplace();
        // Written once, before a sequence is expanded or a worker started, so it precedes the
        // records; JSON Lines get no header.
        if (*format == record_format::tsv) records->write_record_line(tsv_header());
    }
    const bool quiet = options.given(quiet_option) || format;
    start_library(quiet);
    // Has to precede run, where the four-parameter form puts its own limit in place of this one.
    set_default_upper_limit();
    // Opens nothing yet: the first call of writer() does, so "?" or a wrong number of parameters
    // leaves the file alone.
    summary_file seqstat{std::string(seqstat_file), options.given(append_option)};
    progress_line progress(!quiet && error_stream_is_terminal(), screen_is_terminal());
    // Holds a pointer to records and a reference to progress, so both are declared before it and
    // outlive the run.
    expansion_run settings{options.given(stop_at_cycle_option), records ? format : std::nullopt,
                           records ? &*records : nullptr, progress};
    // format_problem has already turned away a count of 0.
    if (const std::string* jobs = options.value(jobs_option)) settings.workers = read_worker_count(*jobs);
    const int code = run(options.parameters, seqstat, settings, quiet);
    // Erased before the flush, so that buffered lines do not land on the progress text when both
    // share a terminal; the destructor would come too late for that.
    progress.clear();
    seqstat.close();
    text_writer::screen().flush();
    return code;
}
