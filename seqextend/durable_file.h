#pragma once
// A file that grows by appends and is synced on demand: the .alq, the .elf
// and the journal of a sequence being extended. Every failure ends the
// program with its DOS run-time error, naming the file.

#include <cstdint>
#include <string>
#include <string_view>

namespace seqextend {

class durable_file {
public:
    // Opens `path` for appending, creating it when it is missing.
    static durable_file append_to(const std::string& path);
    // Takes over a file just created (still open for writing).
    durable_file(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    durable_file(durable_file&& other) noexcept;
    durable_file& operator=(durable_file&&) = delete;
    ~durable_file();

    // Writes all of `bytes` in one call where the system allows it.
    void append(std::string_view bytes);
    // Makes what was written durable (fsync).
    void sync();
    void close();
    // The file is now known under another name (after a rename).
    void renamed(std::string path) { path_ = std::move(path); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

// The whole contents of a file; empty when it does not exist.
std::string read_whole_file(const std::string& path);
// Whether a file of that name exists.
bool file_exists(const std::string& path);
// Cuts the file to `length` bytes and syncs it.
void cut_file(const std::string& path, std::uint64_t length);
// Whether standard error is a terminal.
bool error_stream_is_terminal();

}  // namespace seqextend
