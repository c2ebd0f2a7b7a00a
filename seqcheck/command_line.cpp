/*
 * Turns the parameters into one command value that says what to run and with which settings, and
 * supplies the help and version texts. The parameters are first split against a table of known
 * options; the result is then examined in a fixed order, and the first rule that applies decides
 * the outcome. Requests for help or the version come before any complaint, then option values are
 * validated, and a check command is assembled last. Nothing is printed and no file is opened here:
 * a problem travels back as text inside the command.
 */
#include "seqcheck/command_line.h"

#include <string>
#include <utility>

#include "platform/command_options.h"
#include "platform/ordered_jobs.h"

using namespace platform;
using namespace numbers;

namespace seqcheck {

#ifndef SEQTOOLS_VERSION
#error "SEQTOOLS_VERSION is set by the build"
#endif

namespace {

// These ids tie a row of the table below to the later given() and value() queries, so a new option
// needs an entry in both places.
enum option_id : int { help_option, version_option, quiet_option, list_all_option, format_option, jobs_option };

// '\0' stands for no one-letter form, as with --version, and an empty name for no long form, as
// with -a. The trailing true marks the options whose value is read below.
constexpr option_spec known_options[] = {
    {help_option, 'h', "help"}, {version_option, '\0', "version"},     {quiet_option, 'q', "quiet"},
    {list_all_option, 'a', ""}, {format_option, '\0', "format", true}, {jobs_option, 'j', "jobs", true},
};

// The kind is not set because a fresh command already has wrong_usage as its default.
command wrong_usage(std::string problem)
{
    command c;
    c.problem = std::move(problem);
    return c;
}

// All other fields keep their defaults, so a help or version command carries no files and no
// problem text.
command of_kind(command_kind kind)
{
    command c;
    c.kind = kind;
    return c;
}

}  // namespace

command read_command_line(const std::vector<std::string_view>& parameters)
{
    command_options options = read_command_options(parameters, known_options);
    if (options.given(help_option)) return of_kind(command_kind::help);
    if (options.given(version_option)) return of_kind(command_kind::version);
    // This test must stay below the two above, or a bad option next to --help would hide the help
    // text.
    if (!options.problem.empty()) return wrong_usage(std::move(options.problem));
    // Stays empty without --format, which selects the summary lines.
    std::optional<verdict_format> format;
    if (const std::string* value = options.value(format_option)) {
        format = read_verdict_format(*value);
        if (!format) return wrong_usage("unknown format '" + *value + "' for --format (tsv or json)");
    }
    const bool list_all = options.given(list_all_option);
    // The format has been validated by now, so -a with an unknown format reports the unknown
    // format rather than this conflict.
    if (list_all && format) return wrong_usage("-a lists the problems as lines of text and cannot go with --format");
    int workers = 1;
    if (const std::string* value = options.value(jobs_option)) {
        workers = read_worker_count(*value);
        // Zero is the reader's sign for an unusable count, so a check command never carries 0
        // workers.
        if (workers == 0) return wrong_usage(worker_count_problem(*value));
    }
    command c = of_kind(command_kind::check);
    c.list_all = list_all;
    c.quiet = options.given(quiet_option);
    c.format = format;
    // An empty list is no error: it stands for every .elf file in the current directory.
    c.files = std::move(options.parameters);
    c.workers = workers;
    return c;
}

const std::vector<std::string_view>& help_lines()
{
    static const std::vector<std::string_view> lines = {
        "",
        "",
        "SEQCHECK: a utility for verifying Aliquot Sequences.",
        "Checks .ELF files (one line per term: index, term and its factorization)",
        "line by line: the indexes follow each other, the factors multiply to the",
        "term and are primes, and each term is sigma(n) - n of the term n before",
        "it. Factors below 3.3 * 10^24 are proved prime, larger ones must pass",
        "the strong (Baillie-PSW) test. Factors out of ascending order, written",
        "twice or with exponent 0 give warnings. Terms and factors below 2^1024",
        "(309 digits) are handled. A last line whose factors leave a cofactor",
        "of the term, as in a download of an unfinished sequence, is open.",
        "",
        "Usage:",
        "",
        "   seqcheck [-a] [-q] [-j N] [--format=tsv|json] [FILE.elf...]",
        "",
        "Examples:",
        "",
        "   seqcheck 276.elf             A single sequence",
        "",
        "   seqcheck 276                 The same: .elf is added to a name that",
        "                                names no file",
        "",
        "   seqcheck                     Every .elf file in the current directory",
        "",
        "   seqcheck -a merged.elf       Every error and warning, one to a line",
        "",
        "Options (before the files):",
        "",
        "   -a                           List every error and warning as it is",
        "                                found (NAME: line L: error: TEXT),",
        "                                ahead of the file's summary line",
        "   --format=tsv                 One record per file for scripts: a",
        "                                header line, then tab-separated fields",
        "   --format=json                One JSON object per file and line",
        "                                (fields: file, verdict, lines, terms,",
        "                                last_index, digits, ending, cycle_value,",
        "                                errors, warnings, error_line, error,",
        "                                warning_line, warning)",
        "   -j N, --jobs N               Check N files at once, each in a",
        "                                process of its own; the output is the",
        "                                same as with one",
        "   -q, --quiet                  Accepted as by the other programs;",
        "                                SEQCHECK writes no banners",
        "   -h, --help                   This text",
        "   --version                    The program's name and version",
        "   --                           Ends the options",
        "",
        "For each file one line: its name, the number of terms, the last index,",
        "the digits of the last term, how the sequence ends (ends in 1, cycle V,",
        "limit, unfinished, open, empty) and \"ok\" or the first error.",
        "Memory running out ends the run with exit code 203 (heap overflow).",
        "",
    };
    // Built once, on the first call, from the list above, which must therefore be initialised
    // first. Being static, it outlives the call, so the returned reference stays valid.
    static const std::vector<std::string_view> with_exit_codes = followed_by_exit_codes(lines);
    return with_exit_codes;
}

std::string version_line() { return std::string("seqcheck ") + SEQTOOLS_VERSION; }

}  // namespace seqcheck
