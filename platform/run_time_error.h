#pragma once
// The run-time error exit: a failed file operation ends the program with the
// DOS run-time error number of that failure and a message on stderr that
// names the number, the file and the reason. It is the floor of the OS
// layer and knows nothing above it: whatever must happen before the program
// ends (output written out, temporaries removed) is registered with it.

#include <string_view>

#include <signal.h>

namespace platform {

namespace dos_error {
constexpr int file_not_found = 2;
constexpr int path_not_found = 3;
constexpr int too_many_open_files = 4;
constexpr int access_denied = 5;  // also a directory opened as a file
constexpr int read_error = 100;   // also a read past the end of a file
constexpr int write_error = 101;
constexpr int file_not_open = 103;
}  // namespace dos_error

// The exit codes of the programs, the same in every one of them; a failed
// file operation ends with its DOS run-time error number (dos_error).
namespace exit_code {
constexpr int success = 0;     // everything asked for was done
constexpr int data_fault = 1;  // the data are wrong (a sequence checker: an error found)
constexpr int usage = 64;      // illegal parameter, wrong parameter count, unknown option
constexpr int left_out = 65;   // the run went on but left something out
constexpr int not_found = 66;  // a named sequence is missing, or a named file is no sequence
}  // namespace exit_code

// What was being done when the system reported a failure; decides the DOS
// number that an errno value maps to.
enum class file_operation { open, create, read, write, close, rename, remove };

// Ends the program: "Run-time error <code>: <file>: <reason>" on stderr.
// The actions registered for the steps below run first and after the
// report, in the order of the steps; the error exit knows nothing else of
// the program.
[[noreturn]] void run_time_error(int code, std::string_view file, std::string_view reason);

// Ends the program for a failed system call: maps errno to the DOS number
// (for example ENOENT to 2 or 3, EACCES and EISDIR to 5, ENOSPC to 101).
[[noreturn]] void system_error_exit(file_operation op, std::string_view file, int err);

// The DOS number of a failed system call; `file` is the path the call was
// given (its directory decides between "file not found" and "path not found").
int dos_error_code(file_operation op, std::string_view file, int err);

// What happens when the program ends on an error, in this order.
enum class exit_step {
    // Before the report: what was written to the screen and to the text
    // files still open is written out (the screen first, so that the two
    // streams interleave in order).
    flush_output,
    // After the report: a job of a parallel run puts in place what it
    // finished before the failure, in its turn.
    finish_job,
    // Last: the temporary files are removed, so that a failed run leaves no
    // half-written file behind. The only step of a quiet end
    // (end_without_temporaries).
    remove_temporaries,
};

// An action of the error exit: it must not fail loudly nor end the program
// (the program is ending already).
using exit_action = void (*)();

// Has the error exit run `action` at `step`, after the actions registered
// for that step before it. Each step holds a few actions: one for each
// kind of file that needs it.
void run_at_error_exit(exit_step step, exit_action action);

// Ends the program at once with `code`, after the remove_temporaries step
// and nothing else: for a job whose run has ended without it.
[[noreturn]] void end_without_temporaries(int code) noexcept;

// From now on SIGTERM ends the program as end_without_temporaries does
// (exit 143), instead of leaving the temporaries behind: for the jobs of a
// parallel run, which the run ends that way when an earlier job fails.
void remove_temporaries_when_terminated();

// While it lives, an end by SIGTERM (where it is handled as above) waits, so
// that an action of the error exit never meets its data half-changed.
class termination_held {
public:
    termination_held();
    ~termination_held();
    termination_held(const termination_held&) = delete;
    termination_held& operator=(const termination_held&) = delete;

private:
    sigset_t saved_{};
};

}  // namespace platform
