#pragma once
// Writing the records of a .alq file (the layout is described in
// formats/alq_reader.h): the difficult factors of one term, collected from
// its factor list, stamped with the term's index and appended to the file.
//
// A difficult factor is a prime factor above 256 that is not the term's
// largest factor occurring with exponent 1: the list is sorted and merged,
// every factor above 256 is stored in ascending order, except the last one
// when its exponent is 1.

#include <cstdint>

#include "formats/alq_reader.h"
#include "platform/word_sink.h"
#include "tal/decimal_product.h"
#include "tal/factor_list.h"

namespace formats {

// The largest factor that is never stored.
constexpr std::uint16_t largest_easy_factor = 256;
// A record's limb count in the head word has 4 bits; a longer factor gets
// an extended record (formats/alq_reader.h).
constexpr int record_limb_capacity = alq_limbs_mask;
// The words in front of the limbs: the head word, and for an extended
// record the limb count.
constexpr int record_head_words = 1;
constexpr int extended_head_words = 2;
// The most words one record takes.
constexpr int record_word_capacity = extended_head_words + alq_extended_max_limbs;

// The records of one term: for every difficult factor a limb-count word
// (0 and the count for an extended record) and the limbs, at most one record
// per entry of a factor list.
struct record_buffer {
    static constexpr int capacity = numbers::factor_list_capacity * record_word_capacity;
    std::uint16_t words[capacity];
    int count = 0;
};

// The number of words of the record that begins at words[c], read from its
// first word (and the limb count word of an extended one).
int record_words(const std::uint16_t* words, int c);

// Fills `records` with the difficult factors of a sorted and merged list:
// an ordinary record for a factor of up to 15 limbs (the layout of the old
// files, word for word), an extended one for 16 to 32 limbs. Returns false,
// with no records, when one of them has more than 32 limbs: the format cannot
// hold it (a term below 2^short_tal_bits never has one).
bool collect_difficult(const numbers::factor_list& sorted, record_buffer& records);

// The same for a list of 128-bit values, ascending without repeats (no
// merging needed); such a factor always fits an ordinary record.
void collect_difficult_wide(const numbers::decimal_wide* sorted, const std::uint16_t* exponents, int count,
                            record_buffer& records);

// ORs the term's offset, shifted left by 4, into every record's first word;
// only the offset's low 12 bits remain. The limb count word of an extended
// record is left as it is.
void stamp_term_index(std::uint16_t offset, record_buffer& records);

// Appends the records, word by word.
void append_records(const record_buffer& records, platform::word_sink& file);

// The bytes of the records as they stand in the file (each word low byte
// first); returns how many were put at `bytes`.
constexpr int record_bytes_capacity = 2 * record_buffer::capacity;
int records_as_bytes(const record_buffer& records, char* bytes);

}  // namespace formats
