#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/directory_search.h"
#include "platform/file_system.h"
#include "platform/run_time_error.h"

namespace {

constexpr std::string_view backup_extension = ".bak";
// Far more backups than anyone keeps; beyond it something is wrong with the
// directory, and the run stops instead of searching on.
constexpr unsigned backup_name_limit = 100000;

std::string backup_candidate(std::string_view path, unsigned number)
{
    std::string name = std::string(path) + std::string(backup_extension);
    if (number > 0)
        name += std::to_string(number);
    return name;
}

}  // namespace

std::string move_to_backup_name(std::string_view path)
{
    const std::string from(path);
    for (unsigned number = 0; number < backup_name_limit; ++number) {
        std::string to = backup_candidate(path, number);
        if (entry_exists(to))
            continue;
        int err = rename_without_replacing(from, to);
        if (err == 0)
            return to;
        if (err != EEXIST)
            run_time_error(dos_error_code(file_operation::rename, from, err), from + " -> " + to,
                           std::strerror(err));
    }
    run_time_error(dos_error::access_denied, from, "no free backup name");
}
