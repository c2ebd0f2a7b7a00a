#include "seqgrow/elf_replacement.h"

#include <utility>

#include "formats/elf_extent.h"
#include "platform/byte_reader.h"
#include "platform/file_system.h"
#include "platform/name_gate.h"
#include "platform/text_file.h"

using namespace platform;
using namespace formats;

namespace seqgrow {

bool written_elf_files::contains(std::string_view name) const { return names_.find(name) != names_.end(); }

void written_elf_files::add(std::string name) { names_.insert(std::move(name)); }

namespace {

std::string index_text(std::uint64_t index)
{
    return index == elf_index_beyond_reading ? std::string("an index of more than 19 digits")
                                             : "index " + std::to_string(index);
}

}  // namespace

elf_replacement::elf_replacement(std::string elf_name, written_elf_files& written, bool listed_absent)
    : elf_name_(std::move(elf_name))
{
    // Anything but a regular file (nothing, a directory, a device) is opened
    // as before and fails or is written as before.
    const bool written_here = written.contains(elf_name_);
    if (!written_here) {
        written.add(elf_name_);
        // Where nothing of the name is there (the common case), the file is
        // created at once, in one step: there is no old file to compare.
        if (!names_wait_their_turn()) {
            writer_ = text_writer::create_new(elf_name_);
            if (writer_) return;
        }
        if (listed_absent && names_wait_their_turn()) {
            old_file_missing_ = true;
            unscanned_ = true;
        } else {
            scan_old_file();
        }
    }
    // An old file without a single factorization holds nothing to lose; a
    // job of a parallel run stages every file: a new one is given its name
    // when it is whole, a replacement waits for the job's turn.
    if (old_last_factored_ || names_wait_their_turn()) {
        staged_.emplace(elf_name_, staged_memory_limit, staging_guess(written_here));
        writer_ = std::make_unique<text_writer>(*staged_);
    } else {
        old_bytes_.reset();
        writer_ = std::make_unique<text_writer>(elf_name_);
    }
}

// An old file just read is a regular file; where none could be read (and
// this run has not written one) the name most likely holds nothing.
target_guess elf_replacement::staging_guess(bool written_here) const
{
    if (old_bytes_ || old_last_factored_) return target_guess::regular;
    return written_here || !old_file_missing_ ? target_guess::unknown : target_guess::absent;
}

void elf_replacement::scan_old_file()
{
    byte_reader old(elf_name_, byte_reader::only_regular_file{});
    if (!old.is_open()) {
        old_file_missing_ = true;
        return;
    }
    elf_extent_scanner scanner;
    std::string bytes;
    const bool whole = old.read_rest(bytes, staged_memory_limit);
    scanner.feed(bytes);
    if (whole) {
        old.close();
        old_bytes_ = std::move(bytes);
    } else {
        scanner.feed_rest(old);
    }
    scanner.finish();
    old_last_factored_ = scanner.last_factored();
}

void elf_replacement::put_in_place(std::optional<std::uint32_t> last_factored)
{
    if (!staged_) return;
    if (unscanned_) {
        // Given the name as a new file; where the name has been taken since
        // the listing, what stands there is an old file like any other: it
        // is compared, and kept under a backup name if it goes further.
        if (staged_->write_if_absent()) {
            staged_.reset();
            return;
        }
        unscanned_ = false;
        scan_old_file();
    }
    if (old_bytes_ && staged_->equals(*old_bytes_)) {
        staged_->discard();
        staged_.reset();
        return;
    }
    if (old_last_factored_ && (!last_factored || *old_last_factored_ > *last_factored)) {
        // The new file whole, then the old one under its backup name as
        // well, then the new one over the name: the name always holds a
        // complete file, and a backup is announced only once it is there.
        staged_->complete();
        const std::string backup = keep_backup_copy(elf_name_);
        text_writer& screen = text_writer::screen();
        screen.write("The old " + elf_name_ + " is kept as " + backup + ": its factorizations go on to " +
                     index_text(*old_last_factored_) + ".");
        screen.end_line();
    }
    // The new file is regenerated from the .alq, and an old file that goes
    // further has a backup name by now.
    staged_->put_in_place(replacement_contents::regenerable);
    staged_.reset();
}

}  // namespace seqgrow
