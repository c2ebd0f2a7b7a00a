#pragma once
// Reading one .elf line: index, term and factorization.
//
// The reader relies only on runs of decimal digits: the first run is the
// index, the second the term, every further run a factor, except that a run
// behind a '^' that directly follows a factor's last digit is that factor's
// exponent (non-digits between the '^' and the exponent are skipped, and a
// '^' with no digits after it gives the exponent 0). Everything that is not a
// digit separates numbers. Lines are taken whole, whatever their length.
//
// Outside input can exceed every slot, so each capacity is checked before
// anything is converted: a digit run far too long for its slot is rejected by
// its length alone, which keeps the reading linear in the line's length.

#include <cstdint>
#include <string_view>

#include "tal/decimal_run.h"
#include "tal/factor_list.h"
#include "tal/tal.h"

namespace formats {

// Indexes and exponents are 16-bit: 65536 and above do not fit.
constexpr std::uint32_t elf_small_number_limit = 65536;

// What stops a line from being stored, found while it is read.
enum class elf_line_outcome {
    ok,
    term_too_big,      // the term does not fit a short slot
    factor_too_big,    // a factor does not fit a short slot
    too_many_factors,  // more factors than a factor_list holds
};

// What a line holds, told by its runs of digits and by a '=' behind the term.
enum class elf_line_kind {
    no_numbers,  // a blank line, or text without digits
    index_only,  // a single number: no term
    closing,     // index and value, and no '=' behind the value
    unfinished,  // index, term and '=', no factors
    term,        // index, term and at least one factor
};

struct elf_line {
    bool index_too_big = false;  // then index is 0 and means nothing
    std::uint16_t index = 0;
    numbers::short_tal term;
    // The factors as read, unsorted; an exponent that was too big counts 1.
    numbers::factor_list factors;
    int exponents_too_big = 0;
    elf_line_outcome outcome = elf_line_outcome::ok;
    elf_line_kind kind = elf_line_kind::no_numbers;
    // Views into the text read, valid as long as it is, without leading
    // zeros: the index's digits (also of an index too big), and the digits of
    // the term or factor too big for its slot that stopped the reading (empty
    // for any other outcome).
    std::string_view index_digits;
    std::string_view stopped_digits;
    // The numbers of the usual line in 128 bits, read with its text: the
    // term when it has at most decimal_wide_digits digits; the factors
    // raised to their exponents and multiplied out, when every factor has
    // that few digits and the product stays below 2^128. `factors_in_order`
    // when every factor is a wide value above the one before it: the list is
    // sorted and merged as it stands.
    bool wide_term_known = false;
    numbers::decimal_wide wide_term = 0;
    bool wide_product_known = false;
    numbers::decimal_wide wide_product = 1;
    bool factors_in_order = false;
};

// The usual line of a sequence, read straight into 128-bit values without
// number slots: index, term and the factors in ascending order, each above
// the one before, with exponents from 1 on, whose product is the term.
struct plain_elf_line {
    std::uint16_t index = 0;
    numbers::decimal_wide term = 0;
    int count = 0;
    numbers::decimal_wide factor[numbers::factor_list_capacity];
    std::uint16_t exponent[numbers::factor_list_capacity];
};

// Reads a line (without its line end) that is one of the usual kind: an
// index below 65536, a term above 0 and at least one factor, every number
// below 2^128 - 1, the factors strictly ascending, each exponent (where there is
// one) from 1 to 65535, at most factor_list_capacity factors, and the
// factors raised to their exponents multiplying to the term within 128
// bits. Such a line reads by parse_elf_line as a correct factorization, the
// list sorted and merged as it stands, with the same numbers. Returns false,
// `line` unspecified, for every other line.
bool read_plain_elf_line(std::string_view text, plain_elf_line& line);

// Reads one line (without its line end) into `line`, all fields set afresh.
// Reading stops at the first problem that keeps the line from being stored;
// the exponents counted too big are those read before it.
void parse_elf_line(std::string_view text, elf_line& line);

// Reads a run of decimal digits (leading zeros allowed) into a number slot.
// Returns false, the slot unspecified, when the value does not fit it.
bool digits_to_slot(std::string_view digits, numbers::tal_ref slot);

// product := the factors raised to their exponents, multiplied in the order
// read. Returns false when the product does not fit a full tal (the working
// number's size), which no term of a short slot can equal. A zero factor with an
// exponent above 0 makes the product 0 whatever the rest.
bool multiply_factors(const numbers::factor_list& factors, numbers::tal& product);

// Whether the factors, read from the last line of an unfinished download,
// list only part of the term: their product divides the term and leaves a
// cofactor above 1, which is then in `cofactor`. False for a complete
// factorization, a wrong one, a zero term or a zero factor.
bool leaves_cofactor(numbers::tal_cref term, const numbers::factor_list& factors, numbers::tal& cofactor);

}  // namespace formats
