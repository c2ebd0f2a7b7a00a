#include "seqcheck/command_line.h"

#ifndef SEQTOOLS_VERSION
#error "SEQTOOLS_VERSION is set by the build"
#endif

command read_command_line(const std::vector<std::string_view>& parameters)
{
    command c;
    c.kind = command_kind::check;
    bool options_ended = false, help = false, version = false;
    for (std::string_view p : parameters) {
        if (options_ended || p.size() < 2 || p[0] != '-') {
            c.files.emplace_back(p);
        } else if (p == "--") {
            options_ended = true;
        } else if (p == "-h" || p == "--help") {
            help = true;
        } else if (p == "--version") {
            version = true;
        } else if (p == "-a") {
            c.list_all = true;
        } else if (c.problem.empty()) {
            c.problem = std::string("unknown option ") += p;
        }
    }
    if (help)
        return {command_kind::help, false, {}, {}};
    if (version)
        return {command_kind::version, false, {}, {}};
    if (!c.problem.empty())
        c.kind = command_kind::wrong_usage;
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
        "   seqcheck [-a] [FILE.elf...]",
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
        "Options:",
        "",
        "   -a                           List every error and warning, not only",
        "                                the first error",
        "   -h, --help                   This text",
        "   --version                    The program's name and version",
        "   --                           Ends the options",
        "",
        "For each file one line: its name, the number of terms, the last index,",
        "the digits of the last term, how the sequence ends (ends in 1, cycle V,",
        "limit, unfinished, open, empty) and \"ok\" or the first error.",
        "Exit codes: 0 every file ok, 1 an error in a file, 64 wrong usage, and",
        "for a file that cannot be read the DOS run-time error number (2, 3, 5,",
        "100).",
    };
    return lines;
}

const std::vector<std::string_view>& usage_lines()
{
    static const std::vector<std::string_view> lines = {
        "Usage: seqcheck [-a] [FILE.elf...]",
        "Try 'seqcheck --help' for more information.",
    };
    return lines;
}

std::string version_line() { return std::string("seqcheck ") + SEQTOOLS_VERSION; }
