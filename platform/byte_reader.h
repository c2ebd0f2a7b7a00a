#pragma once
// Reading a file as a plain stream of bytes, in pieces of any size, for
// files that are only scanned: nothing is held beyond one piece, so a file of
// any size and with lines of any length costs no more memory than that.

#include <cstddef>
#include <string>

#include "platform/owned_descriptor.h"
#include "platform/unread_bytes.h"

namespace platform {

class byte_reader {
public:
    // Opens an existing file for reading; a missing file, a directory or a
    // file that cannot be read ends the program (2, 3, 5).
    explicit byte_reader(std::string path);
    // Opens the file only when `path` names a regular file, and is_open()
    // tells whether it did: nothing of that name, a directory, a device or a
    // pipe leave it closed without an error (a pipe is never waited on). A
    // regular file that cannot be opened ends the program as above.
    struct only_regular_file {};
    byte_reader(std::string path, only_regular_file);
    ~byte_reader();
    byte_reader(const byte_reader&) = delete;
    byte_reader& operator=(const byte_reader&) = delete;

    // Reads up to `size` bytes into `data` and returns how many; 0 only at
    // the end of the file. A failed read ends the program with error 100.
    std::size_t read(char* data, std::size_t size);
    // Reads the rest of the file into `into` and returns true when it is at
    // most `limit` bytes; otherwise stops once `into` holds more than that
    // (less than `limit` + 16 KiB) and returns false.
    bool read_rest(std::string& into, std::size_t limit);
    bool is_open() const { return fd_.is_open(); }
    void close();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    owned_descriptor fd_;
    unread_bytes unread_;
    bool at_end_ = false;
};

}  // namespace platform
