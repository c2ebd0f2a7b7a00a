#pragma once
// Text files. Files that the programs write end every line with CR LF; the
// screen (standard output) ends lines with LF. Files that the programs read
// may end lines with CR LF or LF, the last line may lack its line end, and
// lines are returned whole whatever their length.

#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/owned_descriptor.h"
#include "platform/staged_replacement.h"
#include "platform/unread_bytes.h"

namespace platform {

class text_writer {
public:
    // Creates the file, emptying an existing one; a failure ends the program.
    explicit text_writer(std::string path);
    // Writes into the staged contents of a file that replaces another; the
    // staged contents are put in place or discarded by their owner, after
    // close(). The error exit leaves them alone.
    explicit text_writer(staged_replacement& staged);
    ~text_writer();
    text_writer(const text_writer&) = delete;
    text_writer& operator=(const text_writer&) = delete;

    // Standard output, with LF line ends.
    static text_writer& screen();
    // Creates the file only where nothing of that name exists (not even a
    // dangling link); nullptr, and nothing done, where something does.
    static std::unique_ptr<text_writer> create_new(std::string path);
    // A file handed over open (a pipe to the process that runs this one),
    // with CR LF line ends; the descriptor stays open.
    static std::unique_ptr<text_writer> for_descriptor(int fd, std::string name);

    void write(std::string_view text)
    {
        if (used_ + text.size() <= buffer_size && is_open()) {
            std::memcpy(buffer_.get() + used_, text.data(), text.size());
            used_ += text.size();
            return;
        }
        write_through(text);
    }
    void write(char c);
    // Room for n more characters (n <= max_reserve) at the end of what is
    // buffered, written out first when it lacks them; the characters put
    // there count from commit(k), k <= n.
    static constexpr std::size_t max_reserve = 4096;
    char* reserve(std::size_t n);
    void commit(std::size_t k) { used_ += k; }
    // Writes each text as a whole line (help texts and the like).
    void write_lines(std::span<const std::string_view> lines);
    // CR LF for a file, LF for the screen.
    void end_line()
    {
        if (crlf_ && used_ + 2 <= buffer_size && is_open()) {
            buffer_[used_] = '\r';
            buffer_[used_ + 1] = '\n';
            used_ += 2;
            return;
        }
        end_line_through();
    }
    // Writes what is buffered; the screen is flushed at every line end and
    // before the program ends.
    void flush();
    // Flushes and closes; the screen cannot be closed, only flushed.
    void close();
    bool is_open() const { return fd_.is_open() || staged_ != nullptr; }
    const std::string& path() const { return path_; }

    // For the error exit: writes out what every open text file and the
    // screen hold, ignoring failures (the program is ending already).
    static void flush_all_quietly() noexcept;

private:
    text_writer(int fd, std::string name, bool crlf);
    struct new_file_tag {};
    text_writer(new_file_tag, int fd, std::string path);
    static constexpr std::size_t buffer_size = 65536;
    void write_out(const char* data, std::size_t size);
    void write_through(std::string_view text);
    void end_line_through();
    std::string path_;
    owned_descriptor fd_;
    staged_replacement* staged_ = nullptr;  // instead of a file
    bool crlf_ = true;
    bool owns_fd_ = true;
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(buffer_size);
    std::size_t used_ = 0;
};

class text_reader {
public:
    explicit text_reader(std::string path);
    ~text_reader();
    text_reader(const text_reader&) = delete;
    text_reader& operator=(const text_reader&) = delete;

    // Reads the next line without its line end (LF, or CR LF). Returns false
    // at the end of the file. A final line without a line end is returned.
    bool read_line(std::string& line);
    // The same without a copy: `line` views the reader's buffer and stays
    // valid until the next read or close. A line longer than the buffer is
    // gathered in memory of its own.
    bool read_line(std::string_view& line);
    void close();
    const std::string& path() const { return path_; }

private:
    static constexpr std::size_t buffer_size = 65536;
    // Reads more behind what the buffer holds from begin_ on, moved to its
    // front; false at the end of the file.
    bool fill();
    bool read_long_line(std::string_view& line);
    std::string path_;
    owned_descriptor fd_;
    char buffer_[buffer_size];
    std::size_t begin_ = 0, end_ = 0;
    bool eof_ = false;
    unread_bytes unread_;
    std::string long_line_;
};

}  // namespace platform
