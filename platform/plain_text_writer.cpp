/*
 * Collects text in a buffer and writes it to a temporary file, which close() puts in place of the
 * target. Both write() and close() need an open descriptor, so either one ends the program after
 * close().
 */
#include "platform/plain_text_writer.h"

#include <utility>

#include "platform/file_descriptor.h"
#include "platform/file_system.h"
#include "platform/run_time_error.h"

namespace platform {

namespace {

constexpr std::size_t buffer_capacity = 65536;

}  // namespace

plain_text_writer::plain_text_writer(std::string path) : path_(std::move(path))
{
    refuse_unless_replaceable(path_);
    created_file temporary = create_temporary_beside(path_);
    fd_ = std::move(temporary.fd);
    temporary_ = std::move(temporary.path);
    buffer_.reserve(buffer_capacity);
}

// Normal paths call close(); this one only releases the descriptor.
plain_text_writer::~plain_text_writer() = default;

void plain_text_writer::write(std::string_view text)
{
    if (!fd_.is_open()) run_time_error(dos_error::file_not_open, path_, "file not open");
    // With 65530 bytes buffered, 6 more still fit; 7 make the buffer go out first.
    if (buffer_.size() + text.size() > buffer_capacity) {
        flush();
        // A text this large skips the buffer, which is already flushed, so the order of bytes
        // holds.
        if (text.size() >= buffer_capacity) {
            if (int err = write_fully(fd_.get(), text.data(), text.size()))
                system_error_exit(file_operation::write, path_, err);
            return;
        }
    }
    buffer_.append(text);
}

void plain_text_writer::end_line() { write("\n"); }

void plain_text_writer::flush()
{
    if (buffer_.empty()) return;
    if (int err = write_fully(fd_.get(), buffer_.data(), buffer_.size()))
        system_error_exit(file_operation::write, path_, err);
    buffer_.clear();
}

void plain_text_writer::close()
{
    if (!fd_.is_open()) run_time_error(dos_error::file_not_open, path_, "file not open");
    // The rename comes last: a failed flush or close ends the program while the old file is still
    // untouched.
    flush();
    fd_.close(path_);
    replace_file(temporary_, path_, replacement_contents::regenerable);
}

}  // namespace platform
