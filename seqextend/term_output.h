#pragma once
// What a factored term puts into the files: its .elf line (the layout
// seqgrow writes) and its .alq records (the difficult-factor rule of
// formats/alq_writer.h), and the conversions between GMP numbers and the
// library's number slots.

#include <cstdint>
#include <string>

#include "seqextend/prime_power.h"
#include "tal/tal.h"

namespace seqextend {

// Converts a number below 2^short_tal_bits into a slot; false when it does
// not fit.
bool to_short_tal(const mpz_class& n, numbers::short_tal& slot);
mpz_class from_tal(numbers::tal_cref t);

// " 12 .    1234 = 2 * 617" and the line end (CR LF); factors merged, ascending.
std::string elf_term_line(std::uint32_t index, const mpz_class& term, const prime_powers& factors);
// A closing line (index and value) or an unfinished one (" = " behind the
// term), with the line end.
std::string elf_value_line(std::uint32_t index, const mpz_class& value);
std::string elf_unfinished_line(std::uint32_t index, const mpz_class& term);

// The bytes of the term's records, leaving out the first `already_stored`
// records (those a torn run had written). False when a factor is beyond
// what a record can hold.
bool term_record_bytes(std::uint32_t index, const prime_powers& factors, int already_stored, std::string& bytes);

}  // namespace seqextend
