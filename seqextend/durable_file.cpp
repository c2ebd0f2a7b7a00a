#include "seqextend/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_descriptor.h"
#include "platform/run_time_error.h"

using namespace platform;

namespace seqextend {

namespace {
constexpr mode_t new_file_mode = 0666;
constexpr std::size_t read_piece = 1 << 16;
}  // namespace

durable_file durable_file::append_to(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, new_file_mode);
    if (fd < 0) system_error_exit(file_operation::open, path, errno);
    return durable_file(path, fd);
}

durable_file::durable_file(durable_file&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_)
{
    other.fd_ = -1;
}

durable_file::~durable_file()
{
    if (fd_ >= 0) close_quietly(fd_);
}

void durable_file::append(std::string_view bytes)
{
    const int err = write_fully(fd_, bytes.data(), bytes.size());
    if (err != 0) system_error_exit(file_operation::write, path_, err);
}

void durable_file::sync()
{
    if (::fsync(fd_) != 0 && errno != EINVAL) system_error_exit(file_operation::write, path_, errno);
}

void durable_file::close()
{
    if (fd_ < 0) return;
    sync();
    const int fd = fd_;
    fd_ = -1;
    close_checked(fd, path_);
}

std::string read_whole_file(const std::string& path)
{
    const int fd = open_if_regular(path);
    if (fd < 0) return {};
    std::string contents;
    char piece[read_piece];
    for (;;) {
        const std::size_t got = read_some(fd, piece, sizeof piece, path);
        if (got == 0) break;
        contents.append(piece, got);
    }
    close_checked(fd, path);
    return contents;
}

bool file_exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

void cut_file(const std::string& path, std::uint64_t length)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) system_error_exit(file_operation::open, path, errno);
    if (::ftruncate(fd, static_cast<off_t>(length)) != 0) system_error_exit(file_operation::write, path, errno);
    if (::fsync(fd) != 0) system_error_exit(file_operation::write, path, errno);
    close_checked(fd, path);
}

bool error_stream_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace seqextend
