#pragma once
// What the check of one .elf file found.

#include <cstddef>
#include <string>
#include <vector>

#include "seqcheck/factor_primality.h"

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

struct sequence_report {
    std::size_t terms = 0;   // lines with an index, blank lines not counted
    std::string last_index;  // digits of the last line's index
    std::size_t digits = 0;  // of the last line's value
    sequence_ending ending = sequence_ending::empty;
    std::string cycle_value;  // for a cycle: the value of the cycle it reaches
    partial_factorization partial;  // of the last line, for an open ending
    std::vector<check_problem> problems;  // in line order

    std::size_t count(severity level) const
    {
        std::size_t n = 0;
        for (const check_problem& p : problems)
            if (p.level == level)
                ++n;
        return n;
    }
    bool ok() const { return count(severity::error) == 0; }
};
