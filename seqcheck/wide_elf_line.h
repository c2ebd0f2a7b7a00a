#pragma once
// Reading one .elf line with terms and factors of up to 60 limbs.
//
// The line is read by its runs of decimal digits, exactly as seqpack reads
// it (parse_elf_line): the first run is the index, the second the term,
// every further run a factor, except a run behind a '^' written directly
// after a factor's last digit, which is that factor's exponent. The kind of
// a line without factors is told by whether a '=' follows its term.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "seqcheck/wide_factors.h"
#include "tal/tal.h"

// A closing line may carry the index after 65535, the last term's.
constexpr std::uint32_t largest_line_index = 65536;
// Exponents are 16-bit numbers.
constexpr std::uint32_t largest_exponent = 65535;

enum class wide_line_kind {
    no_numbers,  // a blank line, or text without digits
    index_only,  // a single number: no term
    closing,     // index and value, nothing else
    unfinished,  // index, term and '=', no factors
    term,        // index, term and factors
};

// What stopped the reading of a line before its end.
enum class wide_line_problem {
    none,
    term_too_big,      // the term needs more than 60 limbs
    factor_too_big,    // a factor needs more than 60 limbs
    exponent_too_big,  // above 65535
    too_many_factors,  // more than wide_factor_list_capacity
};

struct wide_elf_line {
    wide_line_kind kind = wide_line_kind::no_numbers;
    std::string index_text;  // the index's digits, leading zeros dropped
    bool index_too_big = false;  // above largest_line_index; index is then 0
    std::uint32_t index = 0;
    tal term;
    wide_factor_list factors;  // as written, unsorted
    wide_line_problem problem = wide_line_problem::none;
    std::size_t problem_digits = 0;  // digits of the number that stopped the reading
};

// Reads one line (without its line end) into `line`, every field set afresh.
void parse_wide_elf_line(std::string_view text, wide_elf_line& line);
