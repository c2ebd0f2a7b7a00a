#pragma once
// Reading a .alq file forward, one term at a time.
//
// A .alq file is a run of 16-bit little-endian words made of records, one
// per stored ("difficult") prime factor of a term. A record of 1 to 15 limbs:
//   word 0     head word: bits 15..4 the term's index modulo 4096,
//              bits 3..0 the number of limbs of the factor (1 .. 15)
//   words 1..  the factor's limbs, least significant first
// A factor of 16 limbs or more has an extended record:
//   word 0     head word with the limb count 0: (index AND 0xFFF) << 4
//   word 1     the number of limbs (16 .. 32)
//   words 2..  the factor's limbs, least significant first
// Every stored factor exceeds 256, so a count of 0 in an ordinary record
// never occurs; and a stored factor is below the square root of its term, so
// a term below 2^short_tal_bits has no stored factor of more than
// short_tal_capacity / 2 limbs. An extended record with a count outside
// 16 .. 32 is damaged.
//
// The records of one term stand together, terms in ascending index order; a
// term without records is simply absent. The reader keeps one head word of
// look-ahead: a pending record is taken by the first term, from the current
// one on, whose index has the same low 12 bits, and blocks every later
// record until then.

#include <cstdint>
#include <string>

#include "platform/word_file.h"
#include "tal/factor_list.h"
#include "tal/tal.h"

namespace formats {

constexpr unsigned alq_index_shift = 4;
constexpr std::uint16_t alq_index_mask = 0xFFF;
constexpr std::uint16_t alq_limbs_mask = 0xF;
// The limb count in a head word that announces an extended record.
constexpr std::uint16_t alq_extended_mark = 0;
// The limb counts an extended record may give: above what the head word
// holds, and no more than half a term's slot.
constexpr int alq_extended_min_limbs = alq_limbs_mask + 1;
constexpr int alq_extended_max_limbs = numbers::short_tal_capacity / 2;

// Whether `count` is a valid limb count of an extended record.
constexpr bool is_extended_limb_count(int count)
{
    return count >= alq_extended_min_limbs && count <= alq_extended_max_limbs;
}

// The difficult factors that the file holds for one term, in file order.
struct stored_factors {
    numbers::short_tal factor[numbers::factor_list_capacity];
    int count = 0;
};

// How the records of a term were read.
enum class term_records {
    collected,
    // More records than the slots hold, which only a damaged file can have;
    // the slots hold the first factor_list_capacity factors.
    too_many,
    // An extended record with a limb count outside 16 .. 32; the slots hold
    // the factors before it, and damaged_count() gives the count.
    damaged,
};

class alq_reader {
public:
    // Opens the file and reads the first head word, if any; a file that
    // cannot be opened ends the program with its run-time error.
    explicit alq_reader(std::string path);

    // Collects the records of the term of index `index` into `found`. A file
    // that ends inside a record (cut off, or of odd length) ends the program
    // with error 100. After `damaged` the file counts as exhausted: no later
    // term gets stored factors.
    term_records collect_term(std::uint32_t index, stored_factors& found);

    // The end of the file has been reached: no later term gets stored factors.
    bool exhausted() const { return exhausted_; }
    // The limb count of the damaged extended record.
    std::uint16_t damaged_count() const { return damaged_count_; }

    void close() { file_.close(); }
    const std::string& path() const { return file_.path(); }

private:
    void read_head_word();
    // Reads the limb count behind the head word; false for a damaged one.
    bool read_limb_count(int& limbs);
    void read_limbs(int limbs, numbers::short_tal& factor);

    platform::word_reader file_;
    std::uint16_t head_word_ = 0;
    std::uint16_t damaged_count_ = 0;
    bool exhausted_ = true;
};

}  // namespace formats
