#pragma once
// The run-time error exit: a failed file operation ends the program with the
// DOS run-time error number of that failure and a message on stderr that
// names the number, the file and the reason.

#include <string_view>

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
// What was written to the screen and to the text files still open is
// flushed first (the screen before the message, so the two streams
// interleave in order), and the registered temporary files are removed.
[[noreturn]] void run_time_error(int code, std::string_view file, std::string_view reason);

// Ends the program for a failed system call: maps errno to the DOS number
// (for example ENOENT to 2 or 3, EACCES and EISDIR to 5, ENOSPC to 101).
[[noreturn]] void system_error_exit(file_operation op, std::string_view file, int err);

// The DOS number of a failed system call; `file` is the path the call was
// given (its directory decides between "file not found" and "path not found").
int dos_error_code(file_operation op, std::string_view file, int err);

// Registers a temporary file that the error exit removes before the program
// ends, so that a failed run leaves no half-written file behind; unregister
// once the file has been renamed into place or removed.
void register_temporary_file(std::string_view path);
void unregister_temporary_file(std::string_view path);

// Ends the program at once with `code`, the registered temporaries removed
// and nothing else done: for a job whose run has ended without it.
[[noreturn]] void end_without_temporaries(int code) noexcept;

// Has the error exit call `hook` after its report and before it removes
// the temporaries (a job of a parallel run puts in place what it finished
// before the failure, in its turn).
void call_before_error_exit(void (*hook)());

// From now on SIGTERM ends the program with its temporaries removed (exit
// 143), instead of leaving them behind: for the jobs of a parallel run,
// which the run ends that way when an earlier job fails.
void remove_temporaries_when_terminated();

}  // namespace platform
