#include "seqgrow/log_replacement.h"

#include <utility>

#include "platform/byte_reader.h"
#include "platform/file_system.h"
#include "platform/name_gate.h"

using namespace platform;

namespace seqgrow {

log_replacement::log_replacement(std::string log_name, bool listed_absent)
{
    if (!names_wait_their_turn()) {
        writer_ = text_writer::create_new(log_name);
        if (writer_) return;
    }
    const target_guess guess =
        listed_absent && names_wait_their_turn() ? target_guess::absent : read_old_file(log_name);
    staged_.emplace(std::move(log_name), staged_memory_limit, guess);
    writer_ = std::make_unique<text_writer>(*staged_);
}

// Holds the old file's bytes where they fit. An old file just read is a
// regular file; where none could be read, a job guesses that nothing of the
// name is there (the guess is checked when the new file takes the name), a
// run on one process, whose creation has just failed, looks now.
target_guess log_replacement::read_old_file(const std::string& log_name)
{
    byte_reader old(log_name, byte_reader::only_regular_file{});
    if (!old.is_open()) return names_wait_their_turn() ? target_guess::absent : target_guess::unknown;
    std::string bytes;
    if (old.read_rest(bytes, staged_memory_limit)) old_bytes_ = std::move(bytes);
    old.close();
    return target_guess::regular;
}

void log_replacement::put_in_place()
{
    if (!staged_) return;
    if (old_bytes_ && staged_->equals(*old_bytes_)) {
        staged_->discard();
    } else {
        // Regenerated from the .alq, as the .elf beside it.
        staged_->put_in_place(replacement_contents::regenerable);
    }
    staged_.reset();
}

}  // namespace seqgrow
