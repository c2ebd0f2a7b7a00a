#pragma once
// The descriptor-level steps that the file classes share. Internal to the OS
// layer: the rest of the system uses the file classes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The mode every file the programs create asks for (narrowed by the umask).
constexpr unsigned new_file_mode = 0666;

// Opens an existing file for reading, without waiting on a FIFO; a failure,
// or anything but a regular file of that name (a directory, a FIFO, a
// device), ends the program (2, 3, 5).
int open_for_reading(const std::string& path);
// The same, also giving the file's size when it was opened: a reader that
// has read that much need not ask once more for the end of the file.
int open_for_reading(const std::string& path, std::uintmax_t& size);

// Opens `path` for reading when it names a regular file; -1 when it names
// nothing or something else (a pipe is not waited on). A regular file that
// cannot be opened ends the program.
int open_if_regular(const std::string& path);
// The same, also giving the size of the file opened.
int open_if_regular(const std::string& path, std::uintmax_t& size);

// Creates a file for writing, emptying an existing one (mode 0666 narrowed
// by the umask). A symbolic link of that name to a file (or to nothing) is
// replaced by the new file, never written through. A failure, or anything
// but a regular file or the null device of that name or behind its link (a
// directory, a FIFO, another device), ends the program (2, 3, 5).
int create_for_writing(const std::string& path);

// Ends the program (5) unless `path` names nothing, a regular file, or a
// symbolic link to one (or to nothing): what a new file may be renamed over.
// A directory, a FIFO or a device in its place, directly or behind a link,
// is no file of ours.
void refuse_unless_replaceable(const std::string& path);
// Creates a new file for writing, only if nothing of that name exists (not
// even a dangling symbolic link); -1 when something does. Any other failure
// ends the program naming `reported` (the file the user knows of).
int create_exclusive(const std::string& path, const std::string& reported);

// Writes all of `data`, retrying partial writes and interrupted calls.
// Returns 0, or the errno of the failure.
int write_fully(int fd, const void* data, std::size_t size);

// Reads up to `size` bytes, retrying interrupted calls; a failure ends the
// program with error 100 naming `path`. Returns 0 at the end of the file.
std::size_t read_some(int fd, void* data, std::size_t size, const std::string& path);

// Closes a descriptor; 0, or the errno of the failure. An interrupted close
// has closed the descriptor and handed the data over all the same.
int close_descriptor(int fd) noexcept;

// Closes a descriptor that the program is done with; a failure ends the
// program naming `path`.
void close_checked(int fd, const std::string& path);

// Closes a descriptor on a path that is being abandoned, ignoring failures.
void close_quietly(int fd) noexcept;

// Opens a file for appending (created when missing, mode 0666 narrowed by
// the umask): every write goes to its end, so that whole lines written in
// one write each by several runs at once all stay, none torn. A directory,
// FIFO or device of that name, or a failure, ends the program (2, 3, 5).
int open_for_appending(const std::string& path);

}  // namespace platform
