#include "platform/temporary_files.h"

#include <algorithm>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/run_time_error.h"

namespace platform {

namespace {

// The registered temporaries. Never destroyed, since the error exit may run
// while statics are being torn down.
std::vector<std::string>& temporary_files()
{
    static auto* files = new std::vector<std::string>;
    return *files;
}

// The error exit's last step. Also run from the handler of SIGTERM, which
// the list's changes hold off (termination_held), so that the handler never
// meets the list half-changed.
void remove_temporary_files() noexcept
{
    for (const std::string& path : temporary_files()) ::unlink(path.c_str());
}

}  // namespace

void register_temporary_file(std::string_view path)
{
    static const bool removed_at_error_exit =
        (run_at_error_exit(exit_step::remove_temporaries, remove_temporary_files), true);
    (void)removed_at_error_exit;
    const termination_held held;
    temporary_files().emplace_back(path);
}

void unregister_temporary_file(std::string_view path)
{
    const termination_held held;
    auto& files = temporary_files();
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
}

}  // namespace platform
