#pragma once
// Text files with LF line ends (SVG and other files meant for the web and
// for Unix tools, as opposed to the CR LF files that seqgrow writes).
// Every write is checked; a failure ends the program through the run-time
// error exit (101 for a full disk or another write failure). The text is
// written beside the file and takes its name when it is closed, whole: a
// failed run leaves the old file, or none, never a part of the new one.

#include <string>
#include <string_view>

#include "platform/owned_descriptor.h"

namespace platform {

class plain_text_writer {
public:
    // Begins the file, which replaces an existing one (or a symbolic link)
    // when it is closed; a directory, FIFO or device of that name, or a
    // failure, ends the program (2, 3, 5).
    explicit plain_text_writer(std::string path);
    ~plain_text_writer();
    plain_text_writer(const plain_text_writer&) = delete;
    plain_text_writer& operator=(const plain_text_writer&) = delete;

    // Writes the text as it stands: a '\n' inside it is an LF line end.
    void write(std::string_view text);
    void end_line();
    // Writes what is buffered, closes the file and gives it its name; the
    // normal path always calls it, so that a failure of the last write is
    // reported.
    void close();
    const std::string& path() const { return path_; }

private:
    void flush();
    std::string path_;
    std::string temporary_;
    owned_descriptor fd_;
    std::string buffer_;
};

}  // namespace platform
