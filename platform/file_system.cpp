#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/directory_search.h"
#include "platform/file_descriptor.h"
#include "platform/name_gate.h"
#include "platform/owned_descriptor.h"
#include "platform/run_time_error.h"
#include "platform/temporary_files.h"

namespace platform {

namespace {

constexpr int name_attempts = 100;
constexpr int suffix_length = 6;
constexpr std::string_view suffix_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view temporary_infix = ".tmp";
// The longest name of a directory entry on the usual file systems (NAME_MAX).
constexpr std::size_t longest_file_name = 255;
// Seconds without a write after which an unlocked temporary counts as left
// behind by a run that was killed.
constexpr std::time_t stale_temporary_age = 60;

// The temporary of slot k (0 .. name_attempts - 1) for a target: its stem,
// ".tmp" and k in six letters. Slots are tried in order, so a run finds a
// temporary that a killed run left behind without listing the directory.
std::string temporary_name(const std::string& stem, int k)
{
    std::string suffix(suffix_length, suffix_alphabet[0]);
    for (int i = suffix_length - 1; i >= 0 && k > 0; --i) {
        suffix[static_cast<std::size_t>(i)] = suffix_alphabet[static_cast<std::size_t>(k) % suffix_alphabet.size()];
        k /= static_cast<int>(suffix_alphabet.size());
    }
    return stem + std::string(temporary_infix) + suffix;
}

std::string directory_of(std::string_view path)
{
    auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? std::string(".") : std::string(path.substr(0, slash + 1));
}

// Makes what was written to `path` durable before it takes the place of an
// older file, so a crash cannot leave an empty file under the old name.
void sync_file(const std::string& path)
{
    owned_descriptor fd(open_for_reading(path));
    if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != EROFS) {
        int err = errno;
        fd.close_quietly();
        system_error_exit(file_operation::write, path, err);
    }
}

// The rename itself is durable only once the directory is; a failure here
// leaves the new contents in place, so it is not reported.
void sync_directory(const std::string& path)
{
    std::string dir = directory_of(path);
    const owned_descriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.is_open()) ::fsync(fd.get());
}

// The start of a temporary's name: the target's own name, cut where the
// temporary's name would be longer than a directory entry can be (a start
// value of some 250 digits fills a name already).
std::string temporary_stem(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t room = longest_file_name - temporary_infix.size() - suffix_length;
    return std::string(path.substr(0, name_start + std::min(path.size() - name_start, room)));
}

// Removes the temporary `path` when its run is gone: nobody holds its lock
// (a live run holds it while it fills the file over a while), and it has not
// been written for a while (which covers the moments between creating and
// locking, between closing and renaming, and the whole life of a temporary
// written at once). Returns whether it did.
bool remove_if_stale(const std::string& path, std::time_t now)
{
    const owned_descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.is_open()) return false;
    struct stat st;
    const bool old_regular =
        ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= stale_temporary_age;
    return old_regular && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0;
}

// Removes what killed runs left in the slots behind `first`, up to the first
// free one. Only the programs' own names for this very target are looked
// at, and only those whose run is gone are removed: the clean-up is a
// courtesy, not part of the job.
void remove_stale_temporaries(const std::string& stem, int first, std::time_t now)
{
    for (int k = first; k < name_attempts; ++k) {
        const std::string name = temporary_name(stem, k);
        if (!entry_exists(name)) return;
        remove_if_stale(name, now);
    }
}

}  // namespace

created_file create_temporary_beside(std::string_view path, temporary_use use)
{
    const std::string reported(path);
    const std::string stem = temporary_stem(path);
    const std::time_t now = std::time(nullptr);
    for (int k = 0; k < name_attempts; ++k) {
        std::string name = temporary_name(stem, k);
        // From before the file is there until it is registered: a job that
        // is stopped meanwhile (SIGTERM) leaves no temporary behind.
        const termination_held held;
        owned_descriptor fd(create_exclusive(name, reported));
        const bool taken = !fd.is_open();
        if (taken && remove_if_stale(name, now)) fd = owned_descriptor(create_exclusive(name, reported));
        if (fd.is_open()) {
            // Held while the descriptor is open: the mark of a live run.
            if (use == temporary_use::written_over_time) ::flock(fd.get(), LOCK_EX | LOCK_NB);
            register_temporary_file(name);
            // Behind a free first slot there is rarely anything; behind a
            // taken one a killed run may have left more.
            if (taken || k > 0) remove_stale_temporaries(stem, k + 1, now);
            return {std::move(name), std::move(fd)};
        }
    }
    system_error_exit(file_operation::create, path, EEXIST);
}

int rename_without_replacing(const std::string& from, const std::string& to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int err = errno;
    // Only file systems without the flag fall through to the plain rename.
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return err;
#endif
    if (entry_exists(to)) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void replace_file(std::string_view from, std::string_view to, replacement_contents contents)
{
    std::string source(from), target(to);
    const bool durable = contents == replacement_contents::sole_copy;
    // The rename itself refuses a name that something holds; only a sole
    // copy, synced first, is looked for before, so that it is synced once.
    if (names_wait_their_turn() && (!durable || !entry_exists(target))) {
        // A name that nothing holds replaces nothing: a job of a parallel
        // run gives it at once, refusing whatever appears there meanwhile.
        if (durable) sync_file(source);
        const int err = rename_without_replacing(source, target);
        if (err == 0) {
            unregister_temporary_file(source);
            if (durable) sync_directory(target);
            return;
        }
        if (err != EEXIST)
            run_time_error(dos_error_code(file_operation::rename, target, err), source + " -> " + target,
                           std::strerror(err));
    }
    const kept_name_change told{kept_name_change::kind::replacement, source, target, durable};
    if (defer_name_change(told, [told] { make_name_change(told); })) return;
    if (durable) sync_file(source);
    if (::rename(source.c_str(), target.c_str()) != 0) {
        int err = errno;
        // A missing entry is the target's directory once the source exists.
        const std::string& missing = entry_exists(source) ? target : source;
        run_time_error(dos_error_code(file_operation::rename, missing, err), source + " -> " + target,
                       std::strerror(err));
    }
    unregister_temporary_file(source);
    if (durable) sync_directory(target);
}

void remove_file(std::string_view path)
{
    std::string p(path);
    if (::unlink(p.c_str()) != 0 && errno != ENOENT) system_error_exit(file_operation::remove, p, errno);
    unregister_temporary_file(p);
}

std::uintmax_t size_or_zero(std::string_view path)
{
    std::string p(path);
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
}

bool is_regular_file(std::string_view path)
{
    std::string p(path);
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool path_exists(std::string_view path)
{
    std::string p(path);
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

void make_name_change(const kept_name_change& change)
{
    if (change.what == kept_name_change::kind::backup) {
        make_backup_name(change.from, change.to);
        return;
    }
    replace_file(change.from, change.to,
                 change.sole_copy ? replacement_contents::sole_copy : replacement_contents::regenerable);
}

}  // namespace platform
