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
// While an old file may have to be kept, the new one is written to a
// temporary file beside it and renamed into place only at the end: an
// interrupted run leaves the old file as it was.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/created_file.h"

// The .elf files that this run has begun to write.
class written_elf_files {
public:
    bool contains(std::string_view name) const;
    void add(std::string name);

private:
    std::vector<std::string> names_;
};

class elf_replacement {
public:
    // Decides where the expansion writes the file `elf_name` and notes it as
    // written by this run. An old file that has to be compared is scanned
    // now, and the temporary for the new one created.
    elf_replacement(std::string elf_name, written_elf_files& written);

    // The file for the new text, open for writing: the temporary, or the
    // .elf itself when nothing of an old one has to be kept. Called once.
    created_file new_file();

    // Once the new text is complete and its file closed: puts it in place.
    // `last_factored` is the index of its last line with a factorization,
    // none when it has none. An old file that goes further is first moved
    // to its backup name, with a line on the screen.
    void put_in_place(std::optional<std::uint32_t> last_factored);

private:
    std::string elf_name_;
    created_file temporary_;  // none (no path) when the .elf is written directly
    // The old file's last factorization, when it has to be compared.
    std::optional<std::uint64_t> old_last_factored_;
};
