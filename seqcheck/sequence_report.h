#pragma once
// What the check of one .elf file found.

#include <cstddef>
#include <functional>
#include <string>

#include "seqcheck/factor_primality.h"

namespace seqcheck {

enum class sequence_ending {
    empty,       // no line with a term
    one,         // the last term is prime (its successor is 1), or the value 1
    cycle,       // the last value is, or leads into, a cycle: 1184, 2620, 8128 or a perfect number
    limit,       // a closing line with another value (at or above the upper limit)
    unfinished,  // the last line ends in "=": its term is not factored
    open,        // the last line is a term line whose successor goes on, or
                 // a term line whose factors leave a cofactor of the term
};

// The last line of an unfinished download lists only the factors known so
// far: they divide its term and leave a cofactor above 1.
struct partial_factorization {
    bool present = false;
    std::size_t cofactor_digits = 0;
    primality cofactor = primality::composite;
};

enum class severity { error, warning };

struct check_problem {
    std::size_t line = 0;  // counted from 1, blank lines included
    severity level = severity::error;
    std::string text;
};

// Where the checker lists each problem once it is final (in line order, but
// see sequence_checker.h); an empty one lists nothing.
using problem_listing = std::function<void(const check_problem&)>;

// What a check keeps of its problems: their counts and the first of each
// kind, in line order. The problems themselves go to the checker's listing
// as they are found, so that memory does not grow with their number.
struct sequence_report {
    std::size_t lines = 0;   // every line read, blank ones included
    std::size_t terms = 0;   // lines with an index, blank lines not counted
    std::string last_index;  // digits of the last line's index
    std::size_t digits = 0;  // of the last line's value
    sequence_ending ending = sequence_ending::empty;
    std::string cycle_value;        // for a cycle: the value of the cycle it reaches
    partial_factorization partial;  // of the last line, for an open ending
    std::size_t errors = 0;
    std::size_t warnings = 0;
    check_problem first_error;    // line 0 when there is none
    check_problem first_warning;  // line 0 when there is none

    std::size_t count(severity level) const { return level == severity::error ? errors : warnings; }
    bool ok() const { return errors == 0; }
    // Counts a problem and keeps it when it is the first of its kind.
    void note(const check_problem& p)
    {
        check_problem& first = p.level == severity::error ? first_error : first_warning;
        ++(p.level == severity::error ? errors : warnings);
        if (first.line == 0 || p.line < first.line) first = p;
    }
};

}  // namespace seqcheck
