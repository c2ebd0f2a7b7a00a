#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "platform/created_file.h"
#include "platform/directory_search.h"
#include "platform/file_descriptor.h"
#include "platform/file_system.h"
#include "platform/name_gate.h"
#include "platform/owned_descriptor.h"
#include "platform/run_time_error.h"
#include "platform/temporary_files.h"

namespace platform {

namespace {

constexpr std::string_view backup_extension = ".bak";
// Far more backups than anyone keeps; beyond it something is wrong with the
// directory, and the run stops instead of searching on.
constexpr unsigned backup_name_limit = 100000;
// The block in which a backup is copied where a link cannot be made.
constexpr std::size_t copy_block_size = 65536;

std::string backup_candidate(std::string_view path, unsigned number)
{
    std::string name = std::string(path) + std::string(backup_extension);
    if (number > 0) name += std::to_string(number);
    return name;
}

// Whether a hard link failed only because the file system has none (or
// no more for this file): then a copy does the same.
bool links_unavailable(int err) { return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK; }

// Copies `from` to the new name `to`: written whole and synced beside it,
// then given the name without replacing anything. Returns 0, or the errno
// of the final rename (EEXIST when someone took the name meanwhile).
int copy_to_new_name(const std::string& from, const std::string& to)
{
    owned_descriptor in(open_for_reading(from));
    created_file copy = create_temporary_beside(to);
    char block[copy_block_size];
    while (const std::size_t got = read_some(in.get(), block, sizeof block, from)) {
        if (const int err = write_fully(copy.fd.get(), block, got)) {
            in.close_quietly();
            copy.fd.close_quietly();
            system_error_exit(file_operation::write, copy.path, err);
        }
    }
    in.close_quietly();
    if (::fsync(copy.fd.get()) != 0 && errno != EINVAL && errno != EROFS) {
        const int err = errno;
        copy.fd.close_quietly();
        system_error_exit(file_operation::write, copy.path, err);
    }
    copy.fd.close(copy.path);
    const int err = rename_without_replacing(copy.path, to);
    if (err != 0) remove_file(copy.path);
    unregister_temporary_file(copy.path);
    return err;
}

// Gives the file `from` the second name `to`, which must be new; returns 0
// or the errno of the failure (EEXIST when the name is taken).
int link_or_copy(const std::string& from, const std::string& to)
{
    if (::link(from.c_str(), to.c_str()) == 0) return 0;
    const int err = errno;
    return links_unavailable(err) ? copy_to_new_name(from, to) : err;
}

// The new name is durable once its directory is; a failure to sync leaves
// the backup in place, so it is not reported.
void sync_directory_of(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const owned_descriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.is_open()) ::fsync(fd.get());
}

}  // namespace

void make_backup_name(const std::string& from, const std::string& to)
{
    const int err = link_or_copy(from, to);
    if (err != 0)
        run_time_error(dos_error_code(file_operation::create, to, err), from + " -> " + to, std::strerror(err));
    sync_directory_of(to);
}

std::string keep_backup_copy(std::string_view path)
{
    const std::string from(path);
    const bool deferred = names_wait_their_turn();
    for (unsigned number = 0; number < backup_name_limit; ++number) {
        std::string to = backup_candidate(path, number);
        if (entry_exists(to)) continue;
        if (deferred) {
            // The name is the job's from now on; the link is made in its turn.
            if (!claim_new_name(to)) continue;
            const kept_name_change told{kept_name_change::kind::backup, from, to};
            defer_name_change(told, [told] { make_name_change(told); });
            return to;
        }
        const int err = link_or_copy(from, to);
        if (err == 0) {
            sync_directory_of(to);
            return to;
        }
        if (err != EEXIST)
            run_time_error(dos_error_code(file_operation::create, to, err), from + " -> " + to, std::strerror(err));
    }
    run_time_error(dos_error::access_denied, from, "no free backup name");
}

}  // namespace platform
