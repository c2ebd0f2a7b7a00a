#pragma once
// The temporary files of this run: a failed run must not leave half-written
// files behind (a half-written .alq beside the intact old one), so the error
// exit removes every one still registered, also when a job of a parallel
// run is ended by SIGTERM.

#include <string_view>

namespace platform {

// Registers a temporary file that the error exit removes before the program
// ends; unregister once the file has been renamed into place or removed.
void register_temporary_file(std::string_view path);
void unregister_temporary_file(std::string_view path);

}  // namespace platform
