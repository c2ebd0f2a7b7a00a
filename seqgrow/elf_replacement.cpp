#include "seqgrow/elf_replacement.h"

#include <algorithm>
#include <utility>

#include "formats/elf_extent.h"
#include "platform/file_system.h"
#include "platform/text_file.h"

bool written_elf_files::contains(std::string_view name) const {
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

void written_elf_files::add(std::string name) {
    if (!contains(name)) names_.push_back(std::move(name));
}

namespace {

std::string index_text(std::uint64_t index) {
    return index == elf_index_beyond_reading ? std::string("an index of more than 19 digits")
                                             : "index " + std::to_string(index);
}

}  // namespace

elf_replacement::elf_replacement(std::string elf_name, written_elf_files& written)
    : elf_name_(std::move(elf_name)) {
    if (written.contains(elf_name_)) return;
    written.add(elf_name_);
    // Anything but a regular file (nothing, a directory, a device) is opened
    // as before and fails or is written as before.
    byte_reader old(elf_name_, byte_reader::only_regular_file{});
    if (!old.is_open()) return;
    old_last_factored_ = last_factored_index(old);
    // An old file without a single factorization holds nothing to lose.
    if (old_last_factored_) temporary_ = create_temporary_beside(elf_name_);
}

created_file elf_replacement::new_file() {
    if (temporary_.path.empty()) return create_file(elf_name_);
    created_file file = temporary_;
    temporary_.fd = -1;
    return file;
}

void elf_replacement::put_in_place(std::optional<std::uint32_t> last_factored) {
    if (temporary_.path.empty()) return;
    if (!last_factored || *old_last_factored_ > *last_factored) {
        const std::string backup = move_to_backup_name(elf_name_);
        text_writer& screen = text_writer::screen();
        screen.write("The old " + elf_name_ + " is kept as " + backup + ": its factorizations go on to " +
                     index_text(*old_last_factored_) + ".");
        screen.end_line();
    }
    // The new file is regenerated from the .alq, and an old file that goes
    // further has been moved to its backup name first.
    replace_file(temporary_.path, elf_name_, replacement_contents::regenerable);
    temporary_.path.clear();
}
