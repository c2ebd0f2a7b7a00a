#pragma once
// Files of 16-bit little-endian words (the .alq records and primetab.bin),
// whatever the host's byte order. Every operation is checked; a failure ends
// the program through the run-time error exit.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/owned_descriptor.h"
#include "platform/unread_bytes.h"
#include "platform/word_sink.h"

namespace platform {

class word_reader {
public:
    // Opens an existing file for reading; a missing file, a directory or a
    // file that cannot be read ends the program (2, 3, 5). The size seen at
    // the opening ends the reading without one more read to say so; an empty
    // file (the usual .alq of a sequence factored without help) is not read.
    explicit word_reader(std::string path);
    ~word_reader();
    word_reader(const word_reader&) = delete;
    word_reader& operator=(const word_reader&) = delete;

    // True when no byte is left; a stray odd byte is not the end (reading it
    // fails with error 100).
    bool at_end();
    // Reads the next word; a read past the end (an odd length, a truncated
    // file) ends the program with error 100.
    std::uint16_t read_word();
    void close();
    const std::string& path() const { return path_; }

private:
    bool fill();
    std::string path_;
    owned_descriptor fd_;
    unsigned char buffer_[8192];
    std::size_t begin_ = 0, end_ = 0;
    bool eof_ = false;
    unread_bytes unread_;
};

class word_writer final : public word_sink {
public:
    // Creates the file, emptying an existing one.
    explicit word_writer(std::string path);
    ~word_writer();
    word_writer(const word_writer&) = delete;
    word_writer& operator=(const word_writer&) = delete;

    void write_word(std::uint16_t w) override;
    // Flushes and closes; a failure (a full disk) ends the program with 101.
    void close();
    const std::string& path() const { return path_; }

private:
    void flush();
    std::string path_;
    owned_descriptor fd_;
    unsigned char buffer_[8192];
    std::size_t used_ = 0;
};

}  // namespace platform
