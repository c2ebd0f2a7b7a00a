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

#include "platform/word_sink.h"
#include "tal/factor_list.h"

// The largest factor that is never stored.
constexpr std::uint16_t largest_easy_factor = 256;
// A record's limb count has 4 bits.
constexpr int record_limb_capacity = 15;

// The records of one term: a limb-count word and the limbs for every
// difficult factor, at most one record per entry of a factor list.
struct record_buffer {
    static constexpr int capacity = factor_list_capacity * (1 + record_limb_capacity);
    std::uint16_t words[capacity];
    int count = 0;
};

// Fills `records` with the difficult factors of a sorted and merged list.
// Returns false, with no records, when one of them has more than 15 limbs:
// the format cannot hold it (a term of at most 30 limbs never has one).
bool collect_difficult(const factor_list& sorted, record_buffer& records);

// ORs the term's offset, shifted left by 4, into every record's first word;
// only the offset's low 12 bits remain.
void stamp_term_index(std::uint16_t offset, record_buffer& records);

// Appends the records, word by word.
void append_records(const record_buffer& records, word_sink& file);
