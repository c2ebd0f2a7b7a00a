#pragma once
// What becomes of the records of an existing .alq when a new one is written
// from an .elf.
//
// The old file may hold records that the .elf does not: its lines may end
// earlier than the file (an .elf regenerated only up to a lower limit), or
// lines may have been refused. Those records are never silently dropped
// (formats/alq_leftover.h says which ones they are):
//   - When the .elf is whole (it begins with index 0, its indexes go up by
//     one, and every line was stored, a last line without factors, such as a
//     closing line, aside) and the lost records are exactly those pending
//     after its last line, they are appended to the new file in their order.
//     seqgrow's reader then takes the new records first and meets the
//     appended ones at the same terms as in the old file; this is checked
//     before anything is appended.
//   - Otherwise the old file is kept under the first free name of
//     <name>.alq.bak, <name>.alq.bak1, ..., whole.
// One line on the screen says which of the two happened and how many
// records were kept. When nothing would be lost, nothing changes; and when
// the new file would be the same as the old, byte for byte, the old one is
// left as it is.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/staged_replacement.h"

namespace seqpack {

// What a conversion wrote into the new file.
struct new_alq_extent {
    // The terms the new file holds completely, ascending, without repeats.
    std::vector<std::uint32_t> held_terms;
    // The term of the new file's last record; none when it has no record.
    std::optional<std::uint32_t> last_record_term;
    bool whole_elf = false;
};

enum class old_alq_fate {
    replaced,          // nothing of it is lost, or there is none
    unchanged,         // the new file would be the same bytes
    records_appended,  // its records after the .elf's last line are appended
    kept_as_backup,
};

struct old_alq_outcome {
    old_alq_fate fate = old_alq_fate::replaced;
    std::uint64_t records = 0;  // appended, or lost but for the backup
    bool damaged_end = false;   // kept as a backup with a damaged end
    // The damaged end is a record with a bad limb count at a term the .elf
    // holds, with words behind it that cannot be read.
    bool unreadable_rest = false;
};

// Decides for the old file at `new_file`'s target, if there is one, and
// appends what it keeps to `new_file`. Nothing is renamed here.
old_alq_outcome keep_old_records(const new_alq_extent& extent, platform::staged_replacement& new_file);

// The screen line of an outcome that keeps records (appended or in a
// backup); `backup` is the backup's name.
std::string old_alq_message(const std::string& alq_path, const old_alq_outcome& outcome, const std::string& backup);

}  // namespace seqpack
