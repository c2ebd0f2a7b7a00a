#pragma once
// A file that grows by appends and is made durable on demand (a journal, a
// file of records that must survive a crash as far as they were synced).
// Every failure ends the program with its DOS run-time error, naming the
// file.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/owned_descriptor.h"

namespace platform {

class append_file {
public:
    // Opens `path` for appending, creating it when it is missing; a
    // directory, FIFO or device of that name, or a failure, ends the
    // program (2, 3, 5).
    static append_file append_to(const std::string& path);
    // Takes over a file just created (still open for writing).
    append_file(std::string path, owned_descriptor fd) : path_(std::move(path)), fd_(std::move(fd)) {}
    append_file(append_file&&) noexcept = default;
    append_file& operator=(append_file&&) = delete;
    ~append_file() = default;

    // Writes all of `bytes`, in one call where the system allows it.
    void append(std::string_view bytes);
    // Makes what was written durable.
    void sync();
    // Syncs and closes the file.
    void close();
    // The file is now known under another name (after a rename).
    void renamed(std::string path) { path_ = std::move(path); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    owned_descriptor fd_;
};

// Cuts the file to `length` bytes and makes that durable.
void cut_file(const std::string& path, std::uint64_t length);

}  // namespace platform
