#include "platform/run_time_error.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <csignal>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int stderr_fd = 2;

// The most actions one step holds: one for each kind of file that needs it
// (the text writers, the temporaries, a parallel job), with room to spare.
constexpr std::size_t actions_per_step = 4;
constexpr std::size_t step_count = static_cast<std::size_t>(exit_step::remove_temporaries) + 1;

// The actions of one step, in the order they were registered.
struct step_actions {
    std::array<exit_action, actions_per_step> actions{};
    std::size_t count = 0;
};

// What the error exit runs. This is the one piece of global state of the
// error exit: it is reached from deep inside any file operation and must
// not call back into the layers above it by name. Trivially destroyed, so
// the error exit may still run while statics are being torn down.
constinit std::array<step_actions, step_count> registered_actions{};

void run_step(exit_step step) noexcept
{
    const step_actions& s = registered_actions[static_cast<std::size_t>(step)];
    for (std::size_t i = 0; i < s.count; ++i) s.actions[i]();
}

// Whether SIGTERM has a handler that ends the program quietly (a job of a
// parallel run); only then must the registered data's changes hold it off.
bool termination_handled = false;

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
    run_step(exit_step::flush_output);
    std::fflush(nullptr);

    std::string message = "Run-time error ";
    message += std::to_string(code);
    message += ": ";
    message.append(file);
    message += ": ";
    message.append(reason);
    message += '\n';
    write_to_stderr(message);

    run_step(exit_step::finish_job);
    run_step(exit_step::remove_temporaries);

    // Everything is written out already; the destructors of the program's
    // statics must not run on a half-finished state.
    ::_exit(code);
}

[[noreturn]] void system_error_exit(file_operation op, std::string_view file, int err)
{
    run_time_error(dos_error_code(op, file, err), file, std::strerror(err));
}

void run_at_error_exit(exit_step step, exit_action action)
{
    const termination_held held;
    step_actions& s = registered_actions[static_cast<std::size_t>(step)];
    if (s.count == actions_per_step) {
        // A fault of the program itself, found at its first run.
        std::fputs("run_at_error_exit: too many actions for one step\n", stderr);
        std::abort();
    }
    s.actions[s.count++] = action;
}

[[noreturn]] void end_without_temporaries(int code) noexcept
{
    run_step(exit_step::remove_temporaries);
    ::_exit(code);
}

void remove_temporaries_when_terminated()
{
    termination_handled = true;
    struct sigaction action {};
    action.sa_handler = [](int) { end_without_temporaries(terminated_exit); };
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
}

termination_held::termination_held()
{
    if (!termination_handled) return;
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &term, &saved_);
}

termination_held::~termination_held()
{
    if (termination_handled) ::sigprocmask(SIG_SETMASK, &saved_, nullptr);
}

}  // namespace platform
