#pragma once
// Reading a file as a plain stream of bytes, in pieces of any size, for
// files that are only scanned: nothing is held beyond one piece, so a file of
// any size and with lines of any length costs no more memory than that.

#include <cstddef>
#include <string>

class byte_reader {
public:
    // Opens an existing file for reading; a missing file, a directory or a
    // file that cannot be read ends the program (2, 3, 5).
    explicit byte_reader(std::string path);
    ~byte_reader();
    byte_reader(const byte_reader&) = delete;
    byte_reader& operator=(const byte_reader&) = delete;

    // Reads up to `size` bytes into `data` and returns how many; 0 only at
    // the end of the file. A failed read ends the program with error 100.
    std::size_t read(char* data, std::size_t size);
    void close();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};
