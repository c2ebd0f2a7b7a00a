#pragma once
// Reading a .alq file forward, one term at a time.
//
// A .alq file is a run of 16-bit little-endian words made of records, one
// per stored ("difficult") prime factor of a term:
//   word 0     head word: bits 15..4 the term's index modulo 4096,
//              bits 3..0 the number of limbs of the factor (1 .. 15)
//   words 1..  the factor's limbs, least significant first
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

constexpr unsigned alq_index_shift = 4;
constexpr std::uint16_t alq_index_mask = 0xFFF;
constexpr std::uint16_t alq_limbs_mask = 0xF;

// The difficult factors that the file holds for one term, in file order.
struct stored_factors {
    short_tal factor[factor_list_capacity];
    int count = 0;
};

class alq_reader {
public:
    // Opens the file and reads the first head word, if any; a file that
    // cannot be opened ends the program with its run-time error.
    explicit alq_reader(std::string path);

    // Collects the records of the term of index `index` into `found`. Returns
    // false when the term has more records than `found` can hold, which only
    // a damaged file can have; the slots then hold the first
    // factor_list_capacity factors. A file that ends inside a record (cut
    // off, or of odd length) ends the program with error 100.
    bool collect_term(std::uint32_t index, stored_factors& found);

    // The end of the file has been reached: no later term gets stored factors.
    bool exhausted() const { return exhausted_; }

    void close() { file_.close(); }
    const std::string& path() const { return file_.path(); }

private:
    void read_head_word();
    void read_factor(short_tal& factor);

    word_reader file_;
    std::uint16_t head_word_ = 0;
    bool exhausted_ = true;
};
