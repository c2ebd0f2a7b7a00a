#include "platform/append_file.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "platform/file_descriptor.h"
#include "platform/run_time_error.h"

namespace platform {

append_file append_file::append_to(const std::string& path)
{
    return append_file(path, owned_descriptor(open_for_appending(path)));
}

void append_file::append(std::string_view bytes)
{
    if (!fd_.is_open()) run_time_error(dos_error::file_not_open, path_, "file not open");
    if (const int err = write_fully(fd_.get(), bytes.data(), bytes.size()))
        system_error_exit(file_operation::write, path_, err);
}

void append_file::sync()
{
    if (!fd_.is_open()) run_time_error(dos_error::file_not_open, path_, "file not open");
    // A file system that cannot sync (EINVAL) keeps what was written all the same.
    if (::fsync(fd_.get()) != 0 && errno != EINVAL) system_error_exit(file_operation::write, path_, errno);
}

void append_file::close()
{
    if (!fd_.is_open()) return;
    sync();
    fd_.close(path_);
}

void cut_file(const std::string& path, std::uint64_t length)
{
    owned_descriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!fd.is_open()) system_error_exit(file_operation::open, path, errno);
    if (::ftruncate(fd.get(), static_cast<off_t>(length)) != 0) system_error_exit(file_operation::write, path, errno);
    if (::fsync(fd.get()) != 0) system_error_exit(file_operation::write, path, errno);
    fd.close(path);
}

}  // namespace platform
