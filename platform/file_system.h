#pragma once
// File-system operations beyond reading and writing. Every one is checked
// and a failure ends the program through the run-time error exit.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/created_file.h"
#include "platform/kept_name_change.h"
#include "platform/temporary_files.h"

namespace platform {

// How a temporary is filled. One written over a while (a file computed as
// it goes) is locked while open: the lock tells a later run's clean-up of
// left-behind temporaries that its run is alive. One written whole at once
// (created, written in one go and closed straight away) needs no lock: the
// clean-up takes only temporaries that nobody has written for a minute.
enum class temporary_use { written_over_time, written_at_once };

// Creates a new, empty temporary file in the directory of `path` (name
// `path` + ".tmp" + a unique suffix, the name of `path` cut short where that
// would exceed 255 bytes) and returns it, open for writing. The
// file is registered with the error exit, which removes it when the program
// fails.
created_file create_temporary_beside(std::string_view path, temporary_use use = temporary_use::written_over_time);

// What a replacement file holds: only what the programs can write again from
// the files that stay (an .elf from its .alq, an .alq from its .elf), or the
// sole copy of something (records carried over from an .alq it replaces).
enum class replacement_contents { regenerable, sole_copy };

// Renames `from` over `to` (atomically replacing `to`) and unregisters
// `from` as a temporary. A sole copy is made durable first (the file, then
// the directory after the rename), so that a crash cannot leave an empty file
// under the old name; regenerable contents are not synced, which spares a
// run over thousands of files thousands of disk flushes. In a job of a
// parallel run (platform/name_gate.h) a replacement waits for the job's
// turn; a name that nothing holds yet is given at once.
void replace_file(std::string_view from, std::string_view to, replacement_contents contents);

// Renames `from` to `to` unless an entry named `to` exists, atomically
// where the file system can (elsewhere a check just before the rename).
// Returns 0, or the errno of the failure: EEXIST when the name is taken.
int rename_without_replacing(const std::string& from, const std::string& to);

// Removes a file; a file that is already gone is not an error.
void remove_file(std::string_view path);

// The size of the file at path, or 0 where there is none or it cannot be
// looked at (a guess of the work a file is, never a check).
std::uintmax_t size_or_zero(std::string_view path);

// Whether the path names a regular file.
bool is_regular_file(std::string_view path);

// Whether the path names an existing entry, a symbolic link only when its
// target exists.
bool path_exists(std::string_view path);

// Gives the file `path` a second name, the first of `path`.bak,
// `path`.bak1, `path`.bak2, ... that names no entry, and returns that name:
// a hard link, or a synced copy where the file system has no links. `path`
// itself stays as it is, so a new file renamed over it afterwards leaves the
// old one under the backup name, and the name always holds a complete file.
// No existing entry is ever replaced, even when another program takes a
// name at the same moment. A failure ends the program naming both files.
std::string keep_backup_copy(std::string_view path);

// Gives `from` the backup name `to`, which must still be free (a name a job
// of a parallel run claimed and makes in its turn). A failure ends the
// program naming both files.
void make_backup_name(const std::string& from, const std::string& to);

// Makes a change that a job kept for its turn now, as the file operation
// that kept it would have; a failure ends the program naming the files.
void make_name_change(const kept_name_change& change);

}  // namespace platform
