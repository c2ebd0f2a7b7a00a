#include "platform/console.h"

#include <cerrno>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "platform/file_descriptor.h"
#include "platform/owned_descriptor.h"
#include "platform/run_time_error.h"
#include "platform/text_file.h"

namespace platform {

namespace {

constexpr int screen_fd = 1;
constexpr int error_fd = 2;
constexpr const char* null_device = "/dev/null";
constexpr const char* screen_name = "standard output";

// Puts `fd` in the place of standard output; a failure ends the program.
void replace_screen(int fd)
{
    while (::dup2(fd, screen_fd) < 0) {
        if (errno != EINTR) system_error_exit(file_operation::open, screen_name, errno);
    }
}

}  // namespace

bool screen_is_terminal() { return ::isatty(screen_fd) == 1; }

bool error_stream_is_terminal() { return ::isatty(error_fd) == 1; }

bool write_error_stream_now(std::string_view text) { return write_fully(error_fd, text.data(), text.size()) == 0; }

std::string discarding_device() { return null_device; }

muted_screen::muted_screen()
{
    text_writer::screen().flush();
    saved_screen_ = owned_descriptor(::dup(screen_fd));
    if (!saved_screen_.is_open()) system_error_exit(file_operation::open, screen_name, errno);
    owned_descriptor discard(::open(null_device, O_WRONLY | O_CLOEXEC));
    if (!discard.is_open()) system_error_exit(file_operation::open, null_device, errno);
    replace_screen(discard.get());
    discard.close(null_device);
}

muted_screen::~muted_screen()
{
    text_writer::screen().flush();
    replace_screen(saved_screen_.get());
    saved_screen_.close(screen_name);
}

records_on_screen::records_on_screen()
{
    text_writer::screen().flush();
    saved_screen_ = owned_descriptor(::dup(screen_fd));
    if (!saved_screen_.is_open()) system_error_exit(file_operation::open, screen_name, errno);
    replace_screen(error_fd);
}

records_on_screen::~records_on_screen()
{
    text_writer::screen().flush();
    replace_screen(saved_screen_.get());
    saved_screen_.close(screen_name);
}

void records_on_screen::write_record_bytes(std::string_view bytes)
{
    if (const int err = write_fully(saved_screen_.get(), bytes.data(), bytes.size()))
        system_error_exit(file_operation::write, screen_name, err);
}

void records_on_screen::send_records_to(int fd)
{
    if (::dup2(fd, saved_screen_.get()) < 0) system_error_exit(file_operation::open, screen_name, errno);
}

void records_on_screen::write_record_line(std::string_view line)
{
    std::string text(line);
    text += '\n';
    if (const int err = write_fully(saved_screen_.get(), text.data(), text.size()))
        system_error_exit(file_operation::write, screen_name, err);
}

}  // namespace platform
