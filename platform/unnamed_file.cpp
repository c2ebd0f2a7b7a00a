#include "platform/unnamed_file.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "platform/file_descriptor.h"
#include "platform/owned_descriptor.h"
#include "platform/run_time_error.h"

namespace platform {

namespace {

// The directory of `path`, as a path to open.
std::string directory_of(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? std::string(".") : std::string(path.substr(0, slash + 1));
}

int open_unnamed(const std::string& directory)
{
    int fd;
    do fd = ::open(directory.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, new_file_mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Links the file open on fd under `path`; 0 or the errno. By descriptor
// where the kernel lets its opener do so, else through its entry in /proc.
int link_descriptor(int fd, const std::string& path)
{
    if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    constexpr std::size_t proc_path_room = 32;
    char proc_path[proc_path_room];
    std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, proc_path, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

}  // namespace

unnamed_file_outcome link_new_file(const std::string& path, std::string_view bytes)
{
#ifdef O_TMPFILE
    owned_descriptor fd(open_unnamed(directory_of(path)));
    if (!fd.is_open()) return unnamed_file_outcome::not_made;
    if (write_fully(fd.get(), bytes.data(), bytes.size()) != 0) return unnamed_file_outcome::not_made;
    const int err = link_descriptor(fd.get(), path);
    if (err != 0) return err == EEXIST ? unnamed_file_outcome::name_taken : unnamed_file_outcome::not_made;
    // A close that reports a fault leaves the name on a file that may lack
    // what was written: it does not stay.
    if (const int close_err = fd.close_for_error()) {
        ::unlink(path.c_str());
        system_error_exit(file_operation::close, path, close_err);
    }
    return unnamed_file_outcome::linked;
#else
    (void)path;
    (void)bytes;
    return unnamed_file_outcome::not_made;
#endif
}

}  // namespace platform
