#pragma once
// A file that grows by appends and is synced on demand: the .alq, the .elf
// and the journal of a sequence being extended (platform/append_file.h).
// Every failure ends the program with its DOS run-time error, naming the
// file.

#include <string>

#include "platform/append_file.h"
#include "platform/console.h"

namespace seqextend {

using durable_file = platform::append_file;

// The whole contents of a file; empty when it does not exist.
std::string read_whole_file(const std::string& path);
// Whether a file of that name exists (a symbolic link: whether its target does).
bool file_exists(const std::string& path);

}  // namespace seqextend
