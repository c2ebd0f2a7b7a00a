#pragma once
// The new contents of a file that is to replace another. They are held in
// memory up to a fixed size, so that a result equal to the file already
// there need not be written at all, which on a run over thousands of
// unchanged sequences spares thousands of file creations and renames. Past
// that size they go on to a temporary file beside the target (registered
// with the error exit, which removes it), and memory stays bounded whatever
// the length of the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/created_file.h"
#include "platform/file_system.h"
#include "platform/word_sink.h"

namespace platform {

// How much of a new file, and of the old file it is compared with, the
// programs hold in memory: every .alq and the .elf of a sequence of some
// thousands of terms; a longer one goes to its temporary as it is written,
// so that a program stays within a few MiB whatever the sequence's length.
constexpr std::size_t staged_memory_limit = std::size_t{1} << 18;

// What the owner knows of the target's name beforehand: nothing; that
// nothing of that name was there a moment ago (a directory listing did not
// show it), so that the way for a new file is tried first; or that it was a
// regular file a moment ago (the owner has just read it), so that it need
// not be looked at again.
enum class target_guess { unknown, absent, regular };

class staged_replacement final : public word_sink {
public:
    // Ends the program (5) when a directory, a FIFO or a device stands in the
    // target's place (platform/file_descriptor.h, refuse_unless_replaceable):
    // at once, or for a target guessed absent only once the guess fails,
    // before anything could take that place.
    staged_replacement(std::string target, std::size_t memory_limit, target_guess guess = target_guess::unknown);
    ~staged_replacement();
    staged_replacement(const staged_replacement&) = delete;
    staged_replacement& operator=(const staged_replacement&) = delete;

    void write_word(std::uint16_t w) override;
    void write(std::string_view bytes);
    // Whether all of the contents are still in memory and equal `bytes`.
    bool equals(std::string_view bytes) const;
    // When nothing of the target's name exists and all of the contents are
    // in memory: writes them to a file without a name (platform/unnamed_file.h)
    // or else to a temporary beside the target, and gives it the target's
    // name, unless that name has been taken meanwhile, and returns
    // true; the name never holds a part of the file. Otherwise returns false
    // and changes nothing. A target guessed absent is not looked at first:
    // the rename itself refuses a name that is taken.
    bool write_if_absent();
    // Leaves the target as it is and removes the temporary, if there is one.
    void discard();
    // Writes out and closes the contents: the temporary is whole, the
    // target not yet touched (so a backup of the old file can be made while
    // nothing can fail any more but the rename). A failure ends the program.
    void complete();
    // Completes the contents and renames them over the target
    // (platform/file_system.h); a target guessed absent and not looked at
    // since is first given as a new file (write_if_absent), which in a job of
    // a parallel run needs no turn. A failure ends the program.
    void put_in_place(replacement_contents contents);
    const std::string& target() const { return target_; }

private:
    void write_out(std::string_view bytes);
    void check_target();
    bool names_free_target() const;
    std::string target_;
    bool target_checked_ = false;
    std::size_t memory_limit_;
    std::string bytes_;  // all of the contents, or those not yet written out
    bool completed_ = false;
    created_file temporary_;
};

}  // namespace platform
