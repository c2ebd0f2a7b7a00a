#pragma once
// Converting one sequence's .elf text into its .alq records.

#include <cstdint>
#include <string_view>

#include "seqpack/index_display.h"

namespace seqpack {

// The messages of a conversion, each written on a line of its own.
namespace elf_message {
constexpr std::string_view index_too_big = "   *** E R R O R   aliquot index too big.";
constexpr std::string_view exponent_too_big = "   *** E R R O R   aliquot exponent too big.";
constexpr std::string_view wrong_factorization = "   ***  Wrong factorization  --  nothing stored.";
constexpr std::string_view term_too_big = "   *** E R R O R   aliquot term too big  --  nothing stored.";
constexpr std::string_view factor_too_big = "   *** E R R O R   aliquot factor too big  --  nothing stored.";
constexpr std::string_view too_many_factors = "   *** E R R O R   too many factors  --  nothing stored.";
constexpr std::string_view product_too_big = "   *** E R R O R   product of the factors too big  --  nothing stored.";
constexpr std::string_view record_too_big =
    "   *** E R R O R   aliquot factor too big for a record  --  nothing stored.";
constexpr std::string_view index_out_of_order =
    "   *** E R R O R   aliquot index out of order  --  no further factors stored.";
constexpr std::string_view index_gap = "   *** E R R O R   gap of 4096 or more terms  --  no further factors stored.";
}  // namespace elf_message

// Reads elf_path line by line, checks each line's factorization and stores
// the difficult factors of every line that passes in alq_path. Each line's
// offset is its index minus the first line's index, modulo 65536; a line
// whose index is too big gets the offset behind the previous line's, so its
// records keep ascending term order. The records are staged (in memory, or
// in a temporary file beside alq_path) and replace alq_path only once the
// whole file has been converted: a run that fails part-way leaves the old
// .alq as it was. A new file with the old one's very bytes leaves it as it
// is; where no alq_path exists, the new file is created in its place. An
// .elf that cannot be opened ends the program before anything is created.
//
// A line that fails the check is reported as wrong unless it is the last
// line and lists only part of its term's factors (they divide the term and
// leave a cofactor above 1) or none: the last line of a download of an
// unfinished sequence. Such a line stores nothing and is no fault.
//
// Returns the number of lines left out whose factors the .elf holds but the
// new .alq does not: a number too big for its slot, a list too long, a
// product or a record too big, factors that do not multiply to the term,
// records that could not be placed (an index out of order, a gap of 4096
// terms, and every later line with records). A line without factors that
// fails the check holds none and is not counted.
//
// Records of the old .alq that the .elf does not hold are never dropped:
// they are appended behind the new records, or the old file is kept under a
// backup name, with a line on the display (seqpack/keep_old_records.h).
//
// What a directory listing made before showed of alq_path: only a guess of
// which way to try first, since the file may come or go meanwhile.
enum class alq_listing { unknown, listed, not_listed };

// The caller has begun the display line ("<name> : ") and ends it.
std::uint64_t elf_to_alq(std::string_view elf_path, std::string_view alq_path, index_display& display,
                         alq_listing listing = alq_listing::unknown);

}  // namespace seqpack
