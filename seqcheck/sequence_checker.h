#pragma once
// The check of one .elf file, fed line by line.
//
// Per line with numbers: the index follows the previous line's; the term is
// sigma(previous term) - previous term, when the previous line's
// factorization is sound; the factors multiply to the term and are primes;
// they stand in ascending order without repeats and with exponents of at
// least 1 (warnings only, since other writers differ). A closing line
// (index and value) and an unfinished line (ending in "=") may only be the
// last line, and so may a partly factored line, whose factors divide the
// term and leave a cofactor above 1 (the last line of a download from the
// factor database). Blank lines are skipped.
//
// Terms and factors lie below 2^short_tal_bits, in short slots; products
// and sigma are formed in a full tal, and so is read the value of a closing
// line, which stands at or above the upper limit and may be the successor of
// a term near 2^short_tal_bits.
//
// Memory stays bounded however many problems a file has: each problem goes
// to the listing once no later line can add one before it, and the report
// keeps only counts and the first error and warning. Problems of the last
// line with numbers are held until the next such line, when that line may
// still prove wrong by what follows (a closing, unfinished or partly
// factored line is sound only as the last one); the warnings of text lines
// behind it are held with them, up to held_problem_limit, after which they
// go out and a later error of that line follows them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/elf_line.h"
#include "formats/expansion_stops.h"
#include "formats/index_prefix.h"
#include "seqcheck/sequence_report.h"
#include "tal/tal.h"

namespace seqcheck {

// Exponents are 16-bit numbers.
constexpr std::uint32_t largest_exponent = formats::elf_small_number_limit - 1;

// How many problems may wait for the next line with numbers.
constexpr std::size_t held_problem_limit = 1024;

class sequence_checker {
public:
    // listing receives every problem as it becomes final; may be empty.
    explicit sequence_checker(problem_listing listing = {});
    // The next line of the file, without its line end.
    void check_line(std::string_view text);
    // The report after the last line.
    sequence_report finish();

private:
    // The product error of a partly factored line, held back until a line
    // with numbers follows it: only the last line may be partly factored.
    struct held_back_error {
        bool present = false;
        std::size_t line = 0;
        std::size_t position = 0;  // where it belongs among the problems
        std::string text;
        partial_factorization partial;
    };

    void error(std::size_t line, std::string text);
    // Sends the held problems, in line order, to the report and the listing.
    void release();
    // Whether the last line with numbers may still get an error from a
    // line after it.
    bool awaiting_later_lines() const;
    void warning(std::size_t line, std::string text);
    void read_line(std::string_view text);
    void check_index();
    // Returns whether the term was compared with an expected value.
    bool check_succession();
    void check_capacity();
    void check_factorization();
    // Returns whether every factor is prime.
    bool check_primes();
    void check_factor_order();
    void note_successor();
    // Reports the product, or holds the report back when the factors leave
    // a cofactor of the term; position is where it belongs among the
    // problems.
    void note_wrong_product(const numbers::tal& product, std::size_t position);
    void note_last_line();

    problem_listing listing_;
    std::vector<check_problem> held_;  // problems not yet final
    sequence_report report_;
    std::size_t line_number_ = 0;
    formats::elf_line line_;

    // The current line's index (when known) and value (when read).
    bool index_known_ = false;
    std::uint32_t index_ = 0;
    bool value_read_ = false;
    numbers::tal value_;

    // The previous line with numbers.
    bool have_previous_ = false;
    std::size_t previous_line_ = 0;
    formats::elf_line_kind previous_kind_ = formats::elf_line_kind::no_numbers;
    bool previous_index_known_ = false;
    std::uint32_t previous_index_ = 0;

    // What the current line's term must be, from the previous line.
    bool successor_known_ = false;
    numbers::tal expected_;

    // Set by check_factorization for the current line.
    bool verified_ = false;
    bool prime_term_ = false;
    bool next_known_ = false;
    numbers::tal next_;
    held_back_error held_back_;

    // The last line with numbers, for the ending.
    bool last_has_value_ = false;
    numbers::tal last_value_;
};

}  // namespace seqcheck
