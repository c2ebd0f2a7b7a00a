#pragma once
// The check of one .elf file, fed line by line.
//
// Per line with numbers: the index follows the previous line's; the term is
// sigma(previous term) - previous term, when the previous line's
// factorization is sound; the factors multiply to the term and are primes;
// they stand in ascending order without repeats and with exponents of at
// least 1 (warnings only, since other writers differ). A closing line
// (index and value) and an unfinished line (ending in "=") may only be the
// last line. Blank lines are skipped.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "seqcheck/sequence_report.h"
#include "seqcheck/wide_elf_line.h"
#include "tal/tal.h"

// The values at which the expansion stops as the start of a known cycle.
constexpr std::uint16_t cycle_values[] = {1184, 2620, 8128};

class sequence_checker {
public:
    // The next line of the file, without its line end.
    void check_line(std::string_view text);
    // The report after the last line.
    sequence_report finish();

private:
    enum class successor_state { unknown, known, beyond_range };

    void error(std::size_t line, std::string text);
    void warning(std::size_t line, std::string text);
    void check_index();
    // Returns whether the term was compared with an expected value.
    bool check_succession();
    void check_capacity();
    void check_factorization();
    void check_factor_order();
    void note_last_line();

    sequence_report report_;
    std::size_t line_number_ = 0;
    wide_elf_line line_;

    // The previous line with numbers.
    bool have_previous_ = false;
    std::size_t previous_line_ = 0;
    wide_line_kind previous_kind_ = wide_line_kind::no_numbers;
    bool previous_index_known_ = false;
    std::uint32_t previous_index_ = 0;

    // What the current line's term must be, from the previous line.
    successor_state successor_ = successor_state::unknown;
    tal expected_;

    // Set by check_factorization for the current line.
    bool verified_ = false;
    bool prime_term_ = false;
    successor_state next_successor_ = successor_state::unknown;
    tal next_;

    // The last line with numbers, for the ending.
    bool last_has_value_ = false;
    tal last_value_;
};
