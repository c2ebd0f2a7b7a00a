#include "platform/word_file.h"

#include "platform/file_descriptor.h"
#include "platform/run_time_error.h"

namespace platform {

namespace {

constexpr std::size_t word_bytes = 2;
constexpr unsigned byte_bits = 8;
constexpr unsigned byte_mask = 0xFF;

}  // namespace

word_reader::word_reader(std::string path) : path_(std::move(path))
{
    std::uintmax_t size = 0;
    fd_ = owned_descriptor(open_for_reading(path_, size));
    unread_ = unread_bytes(size);
    eof_ = size == 0;
}

word_reader::~word_reader() = default;

// Tops the buffer up until it holds a whole word or the file has ended.
bool word_reader::fill()
{
    if (!fd_.is_open()) run_time_error(dos_error::file_not_open, path_, "file not open");
    while (end_ - begin_ < word_bytes && !eof_) {
        if (begin_ > 0) {
            for (std::size_t i = begin_; i < end_; ++i) buffer_[i - begin_] = buffer_[i];
            end_ -= begin_;
            begin_ = 0;
        }
        std::size_t n = read_some(fd_.get(), buffer_ + end_, sizeof buffer_ - end_, path_);
        if (n == 0 || unread_.last_read(n)) eof_ = true;
        end_ += n;
    }
    return end_ - begin_ >= word_bytes;
}

bool word_reader::at_end()
{
    // A stray odd byte is not the end: the next read_word fails with 100, so
    // a file of odd length is reported as damaged instead of passing as whole.
    if (end_ - begin_ < word_bytes) fill();
    return end_ == begin_;
}

std::uint16_t word_reader::read_word()
{
    if (end_ - begin_ < word_bytes && !fill()) run_time_error(dos_error::read_error, path_, "read past end of file");
    auto w = static_cast<std::uint16_t>(buffer_[begin_] | (buffer_[begin_ + 1] << byte_bits));
    begin_ += word_bytes;
    return w;
}

void word_reader::close() { fd_.close(path_); }

word_writer::word_writer(std::string path) : path_(std::move(path)), fd_(create_for_writing(path_)) {}

// Normal paths call close(); this one only releases the descriptor.
word_writer::~word_writer() = default;

void word_writer::write_word(std::uint16_t w)
{
    if (used_ + word_bytes > sizeof buffer_) flush();
    buffer_[used_] = static_cast<unsigned char>(w & byte_mask);
    buffer_[used_ + 1] = static_cast<unsigned char>(w >> byte_bits);
    used_ += word_bytes;
}

void word_writer::flush()
{
    if (!fd_.is_open()) run_time_error(dos_error::file_not_open, path_, "file not open");
    std::size_t size = used_;
    used_ = 0;
    if (int err = write_fully(fd_.get(), buffer_, size)) system_error_exit(file_operation::write, path_, err);
}

void word_writer::close()
{
    if (!fd_.is_open()) return;
    flush();
    fd_.close(path_);
}

}  // namespace platform
