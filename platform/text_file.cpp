#include "platform/text_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "platform/file_descriptor.h"
#include "platform/run_time_error.h"

namespace platform {

namespace {

// Has the error exit write out the screen and the open text files (once).
void flush_at_error_exit()
{
    static const bool registered = (run_at_error_exit(exit_step::flush_output, text_writer::flush_all_quietly), true);
    (void)registered;
}

constexpr int screen_fd = 1;
constexpr const char* screen_name = "standard output";

// The text files open for writing. The error exit writes out what they hold,
// so that a failed run keeps everything written before the failure (earlier
// summary lines in seqstat.dat, the complete lines of an .elf). Never
// destroyed: the error exit may run while statics are being torn down.
std::vector<text_writer*>& open_writers()
{
    static auto* writers = new std::vector<text_writer*>;
    flush_at_error_exit();
    return *writers;
}

// The screen once it exists, so that the error exit can flush it without
// creating it, and not after it has been destroyed at the program's end.
text_writer* screen_instance = nullptr;

// Whether the last byte that reached the screen was not a line end, so that
// the error report starts a line of its own.
bool screen_mid_line = false;

void forget_writer(text_writer* w)
{
    auto& writers = open_writers();
    writers.erase(std::remove(writers.begin(), writers.end(), w), writers.end());
}

}  // namespace

text_writer::text_writer(std::string path) : path_(std::move(path))
{
    fd_ = owned_descriptor(create_for_writing(path_));
    open_writers().push_back(this);
}

text_writer::text_writer(staged_replacement& staged) : path_(staged.target()), staged_(&staged)
{
    open_writers().push_back(this);
}

text_writer::text_writer(int fd, std::string name, bool crlf)
    : path_(std::move(name)), fd_(fd), crlf_(crlf), owns_fd_(false)
{
    if (fd == screen_fd) {
        flush_at_error_exit();
        screen_instance = this;
    }
}

text_writer::~text_writer()
{
    if (!owns_fd_) {
        // The screen at the program's end: what it holds must still appear.
        flush();
        if (screen_instance == this) screen_instance = nullptr;
        fd_.release();
        return;
    }
    // Normal paths call close(); this one only releases the descriptor.
    forget_writer(this);
}

text_writer::text_writer(new_file_tag, int fd, std::string path) : path_(std::move(path)), fd_(fd)
{
    open_writers().push_back(this);
}

std::unique_ptr<text_writer> text_writer::create_new(std::string path)
{
    // Created here, so a regular file: no look at it before or after.
    const int fd = create_exclusive(path, path);
    if (fd < 0) return nullptr;
    return std::unique_ptr<text_writer>(new text_writer(new_file_tag{}, fd, std::move(path)));
}

std::unique_ptr<text_writer> text_writer::for_descriptor(int fd, std::string name)
{
    return std::unique_ptr<text_writer>(new text_writer(fd, std::move(name), true));
}

text_writer& text_writer::screen()
{
    static text_writer instance(screen_fd, screen_name, false);
    return instance;
}

void text_writer::write_out(const char* data, std::size_t size)
{
    if (staged_ != nullptr) {
        staged_->write(std::string_view(data, size));
        return;
    }
    if (!fd_.is_open()) run_time_error(dos_error::file_not_open, path_, "file not open");
    if (!owns_fd_ && size > 0) screen_mid_line = data[size - 1] != '\n';
    if (int err = write_fully(fd_.get(), data, size)) {
        used_ = 0;  // the error exit must not write this again
        system_error_exit(file_operation::write, path_, err);
    }
}

void text_writer::write_through(std::string_view text)
{
    if (!is_open()) run_time_error(dos_error::file_not_open, path_, "file not open");
    if (used_ + text.size() > buffer_size) {
        flush();
        if (text.size() >= buffer_size) {
            write_out(text.data(), text.size());
            return;
        }
    }
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
}

char* text_writer::reserve(std::size_t n)
{
    if (!is_open()) run_time_error(dos_error::file_not_open, path_, "file not open");
    if (n > max_reserve) {
        std::fprintf(stderr, "text_writer::reserve: %zu characters requested, at most %zu\n", n, max_reserve);
        std::abort();
    }
    if (used_ + n > buffer_size) flush();
    return buffer_.get() + used_;
}

void text_writer::write_lines(std::span<const std::string_view> lines)
{
    for (std::string_view line : lines) {
        write(line);
        end_line();
    }
}

void text_writer::write(char c)
{
    if (!is_open()) run_time_error(dos_error::file_not_open, path_, "file not open");
    if (used_ >= buffer_size) flush();
    buffer_[used_++] = c;
}

void text_writer::end_line_through()
{
    write(crlf_ ? std::string_view("\r\n") : std::string_view("\n"));
    // Only a terminal is flushed line by line; a pipe or a file gets whole
    // buffers, which is much faster for long runs.
    if (!owns_fd_) {
        static const bool terminal = ::isatty(screen_fd) == 1;
        if (terminal) flush();
    }
}

void text_writer::flush()
{
    if (used_ == 0) return;
    write_out(buffer_.get(), used_);
    used_ = 0;
}

void text_writer::close()
{
    if (!owns_fd_) {
        flush();
        return;
    }
    if (!is_open()) return;
    flush();
    forget_writer(this);
    if (staged_ != nullptr) {
        staged_ = nullptr;
        return;
    }
    fd_.close(path_);
}

void text_writer::flush_all_quietly() noexcept
{
    if (text_writer* screen = screen_instance) {
        char* pending = screen->buffer_.get();
        std::size_t& used = screen->used_;
        if (used != 0) screen_mid_line = pending[used - 1] != '\n';
        write_fully(screen->fd_.get(), pending, used);
        used = 0;
        if (screen_mid_line) write_fully(screen->fd_.get(), "\n", 1);
        screen_mid_line = false;
    }
    for (text_writer* w : open_writers()) {
        if (w->fd_.is_open()) write_fully(w->fd_.get(), w->buffer_.get(), w->used_);
        w->used_ = 0;
    }
}

text_reader::text_reader(std::string path) : path_(std::move(path))
{
    std::uintmax_t size = 0;
    fd_ = owned_descriptor(open_for_reading(path_, size));
    unread_ = unread_bytes(size);
}

text_reader::~text_reader() = default;

bool text_reader::fill()
{
    if (eof_) return false;
    if (!fd_.is_open()) run_time_error(dos_error::file_not_open, path_, "file not open");
    if (begin_ > 0) {
        std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    const std::size_t got = read_some(fd_.get(), buffer_ + end_, buffer_size - end_, path_);
    if (got == 0 || unread_.last_read(got)) eof_ = true;
    end_ += got;
    return got > 0;
}

namespace {

std::string_view without_cr(const char* start, std::size_t length)
{
    if (length > 0 && start[length - 1] == '\r') --length;
    return std::string_view(start, length);
}

}  // namespace

bool text_reader::read_line(std::string_view& line)
{
    for (;;) {
        const char* start = buffer_ + begin_;
        const std::size_t held = end_ - begin_;
        if (const void* lf = std::memchr(start, '\n', held)) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
            begin_ += length + 1;
            line = without_cr(start, length);
            return true;
        }
        if (held == buffer_size) return read_long_line(line);
        if (!fill()) break;
    }
    // The last line lacks its line end; a CR there is still a line end.
    if (begin_ == end_) return false;
    line = without_cr(buffer_ + begin_, end_ - begin_);
    begin_ = end_;
    return true;
}

// The buffer is full of a line without its end: the line is gathered in
// long_line_ until its end or the file's.
bool text_reader::read_long_line(std::string_view& line)
{
    long_line_.assign(buffer_ + begin_, end_ - begin_);
    begin_ = end_ = 0;
    while (fill()) {
        const void* lf = std::memchr(buffer_, '\n', end_);
        if (lf != nullptr) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_);
            long_line_.append(buffer_, length);
            begin_ = length + 1;
            line = without_cr(long_line_.data(), long_line_.size());
            return true;
        }
        long_line_.append(buffer_, end_);
        begin_ = end_ = 0;
    }
    line = without_cr(long_line_.data(), long_line_.size());
    return true;
}

bool text_reader::read_line(std::string& line)
{
    std::string_view view;
    if (!read_line(view)) {
        line.clear();
        return false;
    }
    line.assign(view);
    return true;
}

void text_reader::close() { fd_.close(path_); }

}  // namespace platform
