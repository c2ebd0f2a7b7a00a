#include "seqpack/keep_old_records.h"

#include "formats/alq_leftover.h"
#include "platform/byte_reader.h"

using namespace platform;
using namespace formats;

namespace seqpack {

namespace {

std::string records_text(std::uint64_t count) { return std::to_string(count) + (count == 1 ? " record" : " records"); }

// Whether the records pending after the .elf's last line can follow the new
// file's records: the reader, which goes on to them after the new file's
// last record, must not meet the first of them before that line is passed.
bool can_append(const alq_leftover& old, const new_alq_extent& extent)
{
    if (!extent.whole_elf || extent.held_terms.empty()) return false;
    if (old.met_at_missing_terms > 0 || old.damage_lost || old.pending_after_last == 0) return false;
    const std::int64_t from = extent.last_record_term ? *extent.last_record_term : 0;
    return waits_beyond(old.pending_head, from, extent.held_terms.back());
}

}  // namespace

old_alq_outcome keep_old_records(const new_alq_extent& extent, staged_replacement& new_file)
{
    old_alq_outcome outcome;
    const std::string& alq_path = new_file.target();
    // Anything else (a directory, nothing at all) is left to the rename,
    // which replaces it or fails as it would without this.
    byte_reader file(alq_path, byte_reader::only_regular_file{});
    if (!file.is_open()) return outcome;
    std::string bytes;
    // Read into memory once for the survey and the comparison; a larger
    // file is read again for each.
    const bool in_memory = file.read_rest(bytes, staged_memory_limit);
    file.close();
    const alq_leftover old =
        in_memory ? survey_alq_bytes(bytes, extent.held_terms) : survey_alq(alq_path, extent.held_terms);
    if (old.nothing_lost()) {
        if (in_memory && new_file.equals(bytes)) outcome.fate = old_alq_fate::unchanged;
        return outcome;
    }
    if (can_append(old, extent)) {
        if (in_memory)
            copy_alq_words_bytes(bytes, old.pending_from_word, new_file);
        else
            copy_alq_words(alq_path, old.pending_from_word, new_file);
        outcome.fate = old_alq_fate::records_appended;
        outcome.records = old.pending_after_last;
        return outcome;
    }
    outcome.fate = old_alq_fate::kept_as_backup;
    outcome.records = old.met_at_missing_terms + old.pending_after_last;
    outcome.damaged_end = old.damage_lost;
    outcome.unreadable_rest = old.unreadable_rest;
    return outcome;
}

std::string old_alq_message(const std::string& alq_path, const old_alq_outcome& outcome, const std::string& backup)
{
    if (outcome.fate == old_alq_fate::records_appended)
        return "   *** Kept from the old " + alq_path + ": " + records_text(outcome.records) +
               " for the terms after the last line.";
    std::string what = records_text(outcome.records) + " for terms the .elf does not hold";
    if (outcome.damaged_end) {
        const std::string end =
            outcome.unreadable_rest ? "a damaged record and the words behind it" : "a damaged end beyond the .elf";
        what = outcome.records == 0 ? end : what + ", and a damaged end";
    }
    return "   *** The old " + alq_path + " is kept as " + backup + ": " + what + ".";
}

}  // namespace seqpack
