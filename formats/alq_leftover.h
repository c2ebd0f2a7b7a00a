#pragma once
// What of an existing .alq file a new one, built from an .elf, would not
// hold.
//
// seqgrow's reader (formats/alq_reader.h) takes a pending record at the
// first term, from where it became pending on, whose index has the record's
// low 12 bits. Following that rule over the terms 0 .. last, where last is
// the last term the new file holds, every record of the old file is met
// either at a term the new file holds completely, or at a term it does not
// hold, or not at all: it is still pending after `last`, and seqgrow meets
// it, if ever, at a later term. The last two kinds would be lost.
//
// A file that ends inside a record or with a stray byte is damaged; its end
// is met like a record at the term its head word names, and is lost in the
// same cases. So is an extended record whose limb count is out of range,
// except that the words behind it cannot be read as records and may still
// hold some: such a damaged end is lost even at a term the new file holds. A stray byte behind records that are all met within the
// covered terms holds nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/expansion_stops.h"
#include "platform/word_sink.h"

namespace formats {

struct alq_leftover {
    // Whole records met at a term up to `last` that the new file does not
    // hold.
    std::uint64_t met_at_missing_terms = 0;
    // Whole records still pending after `last`, all at the end of the file,
    // from the word `pending_from_word` on; `pending_head` is the first one's
    // head word.
    std::uint64_t pending_after_last = 0;
    std::uint64_t pending_from_word = 0;
    std::uint16_t pending_head = 0;
    bool damaged = false;
    // The damaged end is met at a term the new file does not hold, or after
    // `last`, or it is an extended record with a bad limb count.
    bool damage_lost = false;
    // The damaged end is an extended record with a bad limb count, met at a
    // term the new file holds: only the words behind it are lost.
    bool unreadable_rest = false;

    bool nothing_lost() const { return met_at_missing_terms == 0 && pending_after_last == 0 && !damage_lost; }
};

// Surveys the .alq file at `path` against the terms a new file holds
// completely: `held_terms` ascending, without repeats, none above
// last_term_index; `last` is the largest of them (none held: every
// record is pending). A failed open or read ends the program.
alq_leftover survey_alq(const std::string& path, const std::vector<std::uint32_t>& held_terms);
// The same survey of a file's bytes read into memory.
alq_leftover survey_alq_bytes(std::string_view bytes, const std::vector<std::uint32_t>& held_terms);

// Whether a record with head word `head`, pending from term `from` on, is met
// at none of the terms from .. to.
bool waits_beyond(std::uint16_t head, std::int64_t from, std::int64_t to);

// Appends the words of the file at `path` from the word `from_word` to its
// end (a stray byte at the end is not copied).
void copy_alq_words(const std::string& path, std::uint64_t from_word, platform::word_sink& to);
// The same from a file's bytes in memory.
void copy_alq_words_bytes(std::string_view bytes, std::uint64_t from_word, platform::word_sink& to);

}  // namespace formats
