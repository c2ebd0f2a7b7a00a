#pragma once
// Replacing <name>.elf without losing work.
//
// An .elf may hold terms that exist nowhere else: a factoring driver may
// have extended it far beyond its .alq. When a file of that name was there
// before this run and has a line with a factorization (formats/elf_extent.h)
// at an index beyond the last factorization of the file regenerated now, it
// is kept under the first free name of <name>.elf.bak, <name>.elf.bak1, ...
// and one line on the screen says so. Otherwise it is replaced, with no
// backup and no message. A file that this run has written itself (the same
// name in seqs/ and in the current directory) is replaced as designed.
//
// While an old file may have to be kept, the new text is staged
// (platform/staged_replacement.h), in memory or in a temporary file beside
// it, and put in place only at the end: an interrupted run leaves the old
// file as it was. A new text equal to the old file, byte for byte, leaves
// the old file as it is.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/staged_replacement.h"
#include "platform/text_file.h"

namespace seqgrow {

// The .elf files that this run has begun to write.
class written_elf_files {
public:
    bool contains(std::string_view name) const;
    void add(std::string name);

private:
    // Ordered, for lookups by a string_view in logarithmic time: a run may
    // write many thousands of files.
    std::set<std::string, std::less<>> names_;
};

class elf_replacement {
public:
    // Decides where the expansion writes the file `elf_name` and notes it as
    // written by this run. An old file that has to be compared is scanned
    // now; otherwise the .elf itself is created at once.
    // `listed_absent`: a job of a parallel run whose listing found no file
    // of the name; it is then looked at only if the name is taken by the time
    // the new file is put in place.
    elf_replacement(std::string elf_name, written_elf_files& written, bool listed_absent);
    elf_replacement(const elf_replacement&) = delete;
    elf_replacement& operator=(const elf_replacement&) = delete;

    // The writer of the new text.
    platform::text_writer& writer() { return *writer_; }

    // Once the new text is complete and its file closed: puts it in place.
    // `last_factored` is the index of its last line with a factorization,
    // none when it has none. An old file that goes further is first moved
    // to its backup name, with a line on the screen.
    void put_in_place(std::optional<std::uint32_t> last_factored);

private:
    void scan_old_file();
    platform::target_guess staging_guess(bool written_here) const;
    std::string elf_name_;
    // The old file's last factorization, when it has to be compared.
    std::optional<std::uint64_t> old_last_factored_;
    // Whether no old file could be read (none looked for: false).
    bool old_file_missing_ = false;
    // Whether the old file is still to be looked at, once the name turns
    // out to be taken.
    bool unscanned_ = false;
    // The old file's bytes, when they are few enough to hold.
    std::optional<std::string> old_bytes_;
    // The new text, when an old file has to be compared; none when the .elf
    // is written directly.
    std::optional<platform::staged_replacement> staged_;
    // Writes the staged text, the file created where nothing of its name
    // was, or the file itself.
    std::unique_ptr<platform::text_writer> writer_;
};

}  // namespace seqgrow
