/*
 * Turns a finished sequence_report into the words shown for a file. summary_line joins the counts,
 * the ending and the status, the last two worded by helpers of their own, while problem_line puts
 * the file name before the result of problem_text. The functions only read what they are given and
 * keep no state, so they can be called in any order.
 */
#include "seqcheck/report_text.h"

#include <cstddef>

using namespace numbers;

namespace seqcheck {

namespace {

std::string counted(std::size_t n, std::string_view word)
{
    std::string text = std::to_string(n) + " " + std::string(word);
    if (n != 1) text += 's';
    return text;
}

std::string_view primality_text(primality p)
{
    switch (p) {
        case primality::proved_prime: return "prime";
        case primality::probable_prime: return "probable prime";
        case primality::composite: return "composite";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return {};
}

// "open (last term partly factored, composite cofactor of 120 digits)"
std::string open_text(const partial_factorization& p)
{
    // The cofactor fields mean something only when present is set; otherwise they hold their
    // defaults.
    if (!p.present) return "open";
    return "open (last term partly factored, " + std::string(primality_text(p.cofactor)) + " cofactor of " +
           counted(p.cofactor_digits, "digit") + ")";
}

std::string ending_text(const sequence_report& r)
{
    switch (r.ending) {
        case sequence_ending::empty: return "empty";
        case sequence_ending::one: return "ends in 1";
        case sequence_ending::cycle: return "cycle " + r.cycle_value;
        case sequence_ending::limit: return "limit";
        case sequence_ending::unfinished: return "unfinished";
        case sequence_ending::open: return open_text(r.partial);
    }
    return {};
}

const check_problem* first(const sequence_report& r, severity level)
{
    const check_problem& p = level == severity::error ? r.first_error : r.first_warning;
    return p.line == 0 ? nullptr : &p;
}

std::string status_text(const sequence_report& r)
{
    // An error hides the warnings: with 2 errors and 3 warnings the text gives the first error and
    // ends in "(2 errors)".
    if (const check_problem* e = first(r, severity::error)) {
        std::string text = "error in line " + std::to_string(e->line) + ": " + e->text;
        std::size_t errors = r.count(severity::error);
        if (errors > 1) text += " (" + counted(errors, "error") + ")";
        return text;
    }
    if (const check_problem* w = first(r, severity::warning)) {
        std::size_t warnings = r.count(severity::warning);
        return "ok (" + counted(warnings, "warning") + (warnings > 1 ? ", the first" : "") + " in line " +
               std::to_string(w->line) + ": " + w->text + ")";
    }
    return "ok";
}

}  // namespace

std::string summary_line(std::string_view name, const sequence_report& r)
{
    std::string line(name);
    line += ": ";
    line += counted(r.terms, "term");
    // Without terms there is no index to show, and the line reads like "a.elf: 0 terms, empty:
    // ok".
    if (r.terms > 0) {
        line += ", last index " + r.last_index;
        line += ", " + counted(r.digits, "digit");
    }
    line += ", " + ending_text(r) + ": " + status_text(r);
    return line;
}

std::string_view ending_name(sequence_ending ending)
{
    switch (ending) {
        case sequence_ending::empty: return "empty";
        case sequence_ending::one: return "one";
        case sequence_ending::cycle: return "cycle";
        case sequence_ending::limit: return "limit";
        case sequence_ending::unfinished: return "unfinished";
        case sequence_ending::open: return "open";
    }
    return {};
}

std::string problem_text(const check_problem& p)
{
    return "line " + std::to_string(p.line) + (p.level == severity::error ? ": error: " : ": warning: ") + p.text;
}

std::string problem_line(std::string_view name, const check_problem& p)
{
    return std::string(name) + ": " + problem_text(p);
}

}  // namespace seqcheck
