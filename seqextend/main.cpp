// seqextend: extends aliquot sequences past their known terms, factoring
// each new term with trial division, ECM and the quadratic sieve, and keeps
// every factor in the .alq and .elf the moment it is found.

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "formats/expansion_stops.h"
#include "platform/command_options.h"
#include "platform/ordered_jobs.h"
#include "platform/run_time_error.h"
#include "platform/write_signals.h"
#include "seqextend/extend_names.h"
#include "seqextend/pari_engine.h"
#include "tal/conversions.h"

using namespace platform;
using namespace numbers;
using namespace formats;
using namespace seqextend;

namespace {

enum option_id : int {
    help_option,
    version_option,
    quiet_option,
    to_index_option,
    digits_option,
    time_option,
    max_cofactor_option,
    prove_digits_option,
    format_option,
    jobs_option,
};

constexpr option_spec known_options[] = {
    {help_option, 'h', "help"},
    {version_option, '\0', "version"},
    {quiet_option, 'q', "quiet"},
    {to_index_option, '\0', "to-index", true},
    {digits_option, '\0', "digits", true},
    {time_option, '\0', "time", true},
    {max_cofactor_option, '\0', "max-cofactor", true},
    {prove_digits_option, '\0', "prove-digits", true},
    {format_option, '\0', "format", true},
    {jobs_option, 'j', "jobs", true},
};

constexpr std::string_view usage_line = "Usage: seqextend [options] NAME...";

constexpr std::string_view help_text =
    "SEQEXTEND extends aliquot sequences: it factors the terms beyond the known\n"
    "ones (small primes, ECM, the quadratic sieve) and appends every term to\n"
    "NAME.alq and NAME.elf at once. NAME is a start value, NAME.alq or NAME.elf.\n"
    "\n"
    "  --to-index N       the term of index N is the last one factored\n"
    "  --digits D         stop at the first term of D or more digits\n"
    "  --time T           stop after T seconds (or Ts, Tm, Th, Td)\n"
    "  --max-cofactor C   largest composite for the quadratic sieve (default 95)\n"
    "  --prove-digits P   prove primes up to P digits (default 300)\n"
    "  --format=tsv|json  one record per sequence in place of the summary lines\n"
    "  -j N, --jobs N     N sequences at once; with one NAME, ECM on N threads\n"
    "  -q, --quiet        no summary lines, no progress, no notes on unproven primes\n"
    "  -h, --help         this text\n"
    "      --version      the version\n";

bool read_limits(const command_options& options, run_limits& limits, std::string& problem)
{
    if (const std::string* v = options.value(to_index_option)) {
        const auto n = read_count(*v, 0, last_term_index);
        if (!n) return problem = "illegal value of --to-index: '" + *v + "'", false;
        limits.to_index = static_cast<std::uint32_t>(*n);
    }
    if (const std::string* v = options.value(digits_option)) {
        const auto n = read_count(*v, 1, short_tal_max_digits);
        if (!n) return problem = "illegal value of --digits: '" + *v + "'", false;
        limits.digits = static_cast<int>(*n);
    }
    if (const std::string* v = options.value(time_option)) {
        limits.seconds = read_duration(*v);
        if (!limits.seconds) return problem = "illegal value of --time: '" + *v + "'", false;
    }
    if (const std::string* v = options.value(max_cofactor_option)) {
        const auto n = read_count(*v, 1, short_tal_max_digits);
        if (!n) return problem = "illegal value of --max-cofactor: '" + *v + "'", false;
        limits.rules.max_cofactor_digits = static_cast<int>(*n);
    }
    if (const std::string* v = options.value(prove_digits_option)) {
        const auto n = read_count(*v, 0, short_tal_max_digits);
        if (!n) return problem = "illegal value of --prove-digits: '" + *v + "'", false;
        limits.rules.prove_digits = static_cast<int>(*n);
    }
    limits.quiet = options.given(quiet_option);
    if (const std::string* v = options.value(format_option)) {
        if (!read_record_format(*v)) return problem = "unknown format '" + *v + "' (tsv or json)", false;
    }
    if (const std::string* v = options.value(jobs_option)) {
        if (read_worker_count(*v) == 0) return problem = worker_count_problem(*v), false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    refuse_writes_without_signals();
    const command_options options = read_command_options(argc, argv, known_options);
    if (options.given(help_option)) {
        std::fputs(std::string(help_text).c_str(), stdout);
        std::fputs("\n", stdout);
        for (std::string_view line : exit_code_lines())
            std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
        return exit_code::success;
    }
    if (options.given(version_option)) {
        std::puts("seqextend " SEQTOOLS_VERSION);
        return exit_code::success;
    }
    run_limits limits;
    std::string problem = options.problem;
    if (problem.empty() && options.parameters.empty()) problem = "no sequence named";
    if (problem.empty()) read_limits(options, limits, problem);
    if (!problem.empty()) {
        report_usage_problem("seqextend", problem, usage_line);
        return exit_code::usage;
    }
    run_output output;
    if (const std::string* format_name = options.value(format_option))
        output.records = read_record_format(*format_name);
    output.quiet = limits.quiet;
    const std::string* jobs = options.value(jobs_option);
    const int workers = jobs ? read_worker_count(*jobs) : 1;
    // One sequence: its ECM curves share the cores.
    if (options.parameters.size() == 1) limits.rules.ecm_threads = workers;
    limits.progress = !limits.quiet && !output.records;
    if (output.records == record_format::tsv) std::printf("%s\n", std::string(tsv_header()).c_str());
    const pari_session pari;
    const int exit_status = extend_names(options.parameters, limits, output, workers);
    // A summary that could not be written (a closed pipe, a full disk) is a
    // failed run, whatever the files say.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        system_error_exit(file_operation::write, "standard output", errno);
    return exit_status;
}
