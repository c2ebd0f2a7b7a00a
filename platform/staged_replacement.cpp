#include "platform/staged_replacement.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/directory_search.h"
#include "platform/file_descriptor.h"
#include "platform/file_system.h"
#include "platform/run_time_error.h"
#include "platform/temporary_files.h"
#include "platform/unnamed_file.h"

namespace platform {

namespace {

constexpr unsigned byte_bits = 8;
constexpr unsigned byte_mask = 0xFF;

}  // namespace

staged_replacement::staged_replacement(std::string target, std::size_t memory_limit, target_guess guess)
    : target_(std::move(target)), memory_limit_(memory_limit)
{
    if (guess == target_guess::unknown) check_target();
    target_checked_ = target_checked_ || guess == target_guess::regular;
}

void staged_replacement::check_target()
{
    if (target_checked_) return;
    refuse_unless_replaceable(target_);
    target_checked_ = true;
}

// Whether the target's name may be free: for a target not yet looked at (a
// guessed absent one), giving the new file that name tells.
bool staged_replacement::names_free_target() const { return !target_checked_ || !entry_exists(target_); }

// Normal paths end with put_in_place() or discard().
staged_replacement::~staged_replacement() = default;

void staged_replacement::write_word(std::uint16_t w)
{
    const char bytes[] = {static_cast<char>(w & byte_mask), static_cast<char>(w >> byte_bits)};
    write(std::string_view(bytes, sizeof bytes));
}

void staged_replacement::write(std::string_view bytes)
{
    if (bytes_.size() + bytes.size() <= memory_limit_) {
        bytes_.append(bytes);
        return;
    }
    write_out(bytes_);
    bytes_.clear();
    if (bytes.size() > memory_limit_)
        write_out(bytes);
    else
        bytes_.append(bytes);
}

bool staged_replacement::equals(std::string_view bytes) const { return temporary_.path.empty() && bytes_ == bytes; }

// Writes to the temporary, creating it the first time.
void staged_replacement::write_out(std::string_view bytes)
{
    check_target();
    if (temporary_.path.empty()) temporary_ = create_temporary_beside(target_);
    if (!temporary_.fd.is_open()) run_time_error(dos_error::file_not_open, temporary_.path, "file not open");
    if (int err = write_fully(temporary_.fd.get(), bytes.data(), bytes.size()))
        system_error_exit(file_operation::write, temporary_.path, err);
}

bool staged_replacement::write_if_absent()
{
    // A name that nothing holds replaces nothing: a job of a parallel run
    // gives it at once too, without waiting for its turn.
    if (!temporary_.path.empty() || !names_free_target()) {
        check_target();
        return false;
    }
    // Written whole beside the target and only then given its name, without
    // replacing what may have appeared meanwhile: the name never shows a part
    // of the file (a killed run would leave a short file that reads as valid).
    // Best as a file without a name until then; else a named temporary.
    switch (link_new_file(target_, bytes_)) {
        case unnamed_file_outcome::linked: bytes_.clear(); return true;
        case unnamed_file_outcome::name_taken: check_target(); return false;
        case unnamed_file_outcome::not_made: break;
    }
    created_file fresh = create_temporary_beside(target_, temporary_use::written_at_once);
    if (int err = write_fully(fresh.fd.get(), bytes_.data(), bytes_.size())) {
        fresh.fd.close_quietly();
        system_error_exit(file_operation::write, fresh.path, err);
    }
    fresh.fd.close(fresh.path);
    if (const int err = rename_without_replacing(fresh.path, target_)) {
        if (err != EEXIST)
            run_time_error(dos_error_code(file_operation::rename, target_, err), fresh.path + " -> " + target_,
                           std::strerror(err));
        remove_file(fresh.path);
        unregister_temporary_file(fresh.path);
        check_target();
        return false;
    }
    unregister_temporary_file(fresh.path);
    bytes_.clear();
    return true;
}

void staged_replacement::discard()
{
    bytes_.clear();
    if (temporary_.path.empty()) return;
    temporary_.fd.close_quietly();
    remove_file(temporary_.path);
    temporary_.path.clear();
}

void staged_replacement::complete()
{
    if (completed_) return;
    check_target();
    write_out(bytes_);
    bytes_.clear();
    temporary_.fd.close(temporary_.path);
    completed_ = true;
}

void staged_replacement::put_in_place(replacement_contents contents)
{
    // A target guessed absent and not looked at since: a new file first.
    if (!target_checked_ && write_if_absent()) return;
    complete();
    replace_file(temporary_.path, target_, contents);
    temporary_.path.clear();
}

}  // namespace platform
