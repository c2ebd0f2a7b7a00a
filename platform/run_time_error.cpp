#include "platform/run_time_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <csignal>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text_file.h"

namespace platform {

namespace {

constexpr int stderr_fd = 2;

// The temporary files of this run. This is the one piece of global state of
// the OS layer: a failed run must not leave half-written files behind (a
// half-written .alq beside the intact old one), and the error exit is reached
// from deep inside any file operation. Never destroyed, since the error exit
// may run while statics are being torn down.
std::vector<std::string>& temporary_files()
{
    static auto* files = new std::vector<std::string>;
    return *files;
}

// Removes the registered temporaries. Also called from the handler of
// SIGTERM, which the registry's changes hold off (termination_held), so
// that the handler never meets the list half-changed.
void remove_temporary_files() noexcept
{
    for (const std::string& path : temporary_files()) ::unlink(path.c_str());
}

// Whether SIGTERM has a handler that removes the temporaries (a job of a
// parallel run); only then must the registry's changes hold it off.
bool termination_handled = false;

// While it lives, SIGTERM waits (where it is handled).
class termination_held {
public:
    termination_held()
    {
        if (!termination_handled) return;
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &term, &saved_);
    }
    ~termination_held()
    {
        if (termination_handled) ::sigprocmask(SIG_SETMASK, &saved_, nullptr);
    }
    termination_held(const termination_held&) = delete;
    termination_held& operator=(const termination_held&) = delete;

private:
    sigset_t saved_{};
};

// What the error exit does before it removes the temporaries.
void (*error_exit_hook)() = nullptr;

// The exit code of a process ended by SIGTERM (128 + 15, as a shell reports it).
constexpr int terminated_exit = 128 + SIGTERM;

// Whether the directory part of `path` (up to its last '/') exists: decides
// between "file not found" and "path not found".
bool parent_directory_exists(std::string_view path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return true;
    std::string dir(path.substr(0, slash + 1));
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void write_to_stderr(const std::string& text)
{
    const char* data = text.data();
    std::size_t size = text.size();
    while (size > 0) {
        ssize_t n = ::write(stderr_fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace

int dos_error_code(file_operation op, std::string_view file, int err)
{
    switch (err) {
        case ENOENT: return parent_directory_exists(file) ? dos_error::file_not_found : dos_error::path_not_found;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return dos_error::path_not_found;
        case EMFILE:
        case ENFILE: return dos_error::too_many_open_files;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case ETXTBSY:
        case EEXIST:
        case EXDEV: return dos_error::access_denied;
        case EBADF: return dos_error::file_not_open;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return dos_error::write_error;
        default: break;
    }
    switch (op) {
        case file_operation::read: return dos_error::read_error;
        case file_operation::write:
        case file_operation::close: return dos_error::write_error;
        case file_operation::open:
        case file_operation::create:
        case file_operation::rename:
        case file_operation::remove: break;
    }
    return dos_error::access_denied;
}

[[noreturn]] void run_time_error(int code, std::string_view file, std::string_view reason)
{
    // A failure while failing (for instance the screen is a full disk too)
    // must not loop: the first report stands.
    static bool exiting = false;
    if (exiting) ::_exit(code);
    exiting = true;

    // The screen first, so that its lines come before the report when both
    // streams go to the same place.
    text_writer::flush_all_quietly();
    std::fflush(nullptr);

    std::string message = "Run-time error ";
    message += std::to_string(code);
    message += ": ";
    message.append(file);
    message += ": ";
    message.append(reason);
    message += '\n';
    write_to_stderr(message);

    if (error_exit_hook != nullptr) error_exit_hook();
    remove_temporary_files();

    // Everything is written out already; the destructors of the program's
    // statics must not run on a half-finished state.
    ::_exit(code);
}

[[noreturn]] void system_error_exit(file_operation op, std::string_view file, int err)
{
    run_time_error(dos_error_code(op, file, err), file, std::strerror(err));
}

void register_temporary_file(std::string_view path)
{
    const termination_held held;
    temporary_files().emplace_back(path);
}

void unregister_temporary_file(std::string_view path)
{
    const termination_held held;
    auto& files = temporary_files();
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
}

[[noreturn]] void end_without_temporaries(int code) noexcept
{
    remove_temporary_files();
    ::_exit(code);
}

void call_before_error_exit(void (*hook)()) { error_exit_hook = hook; }

void remove_temporaries_when_terminated()
{
    termination_handled = true;
    struct sigaction action {};
    action.sa_handler = [](int) { end_without_temporaries(terminated_exit); };
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace platform
