#include "platform/file_sizes.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_descriptor.h"
#include "platform/file_system.h"
#include "platform/processor_turns.h"
#include "platform/spread_threads.h"

namespace platform {

namespace {

// Fewer files than this a thread of their own does not pay for.
constexpr std::size_t files_per_thread = 128;
// Beyond this many threads the directory's lookups gain nothing more.
constexpr int most_size_threads = 8;

void look_at(const std::vector<std::string>& paths, std::vector<std::uintmax_t>& sizes, std::size_t first,
             std::size_t end)
{
    for (std::size_t i = first; i < end; ++i) sizes[i] = size_or_zero(paths[i]);
}

std::vector<std::uintmax_t> sizes_on(const std::vector<std::string>& paths, int threads, processor_turns turns)
{
    std::vector<std::uintmax_t> sizes(paths.size(), 0);
    const std::size_t wanted = std::min<std::size_t>(
        {static_cast<std::size_t>(std::clamp(threads, 1, most_size_threads)), paths.size() / files_per_thread});
    spread_threads helpers(std::move(turns));
    std::size_t first = 0;
    // This thread takes the last share; a thread that cannot be had leaves
    // its share to this one too, for a guess of the work is no reason to fail.
    for (std::size_t t = 1; t < wanted; ++t) {
        const std::size_t end = paths.size() * t / wanted;
        if (!helpers.start([&paths, &sizes, first, end] { look_at(paths, sizes, first, end); })) break;
        first = end;
    }
    look_at(paths, sizes, first, paths.size());
    helpers.join();
    return sizes;
}

}  // namespace

std::vector<std::uintmax_t> sizes_or_zero(const std::vector<std::string>& paths, int threads)
{
    return sizes_on(paths, threads, processor_turns());
}

background_sizes::background_sizes(std::vector<std::string> paths, int threads)
    : paths_(std::move(paths)), threads_(threads)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    // The child begins on a processor of its own, while this one goes on
    // forking, and its helpers on others.
    processor_turns turns;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        turns.let_move();
        const std::vector<std::uintmax_t> sizes = sizes_on(paths_, threads_, turns.from_here());
        const int err =
            write_fully(ends[1], reinterpret_cast<const char*>(sizes.data()), sizes.size() * sizeof(std::uintmax_t));
        ::_exit(err == 0 ? 0 : 1);
    }
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        return;
    }
    processor_turns::begin_on(pid, turns.next());
    pid_ = pid;
    sizes_fd_ = ends[0];
}

background_sizes::~background_sizes() { reap(); }

void background_sizes::reap()
{
    if (sizes_fd_ >= 0) ::close(sizes_fd_);
    sizes_fd_ = -1;
    if (pid_ < 0) return;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    pid_ = -1;
}

bool background_sizes::ready() const
{
    if (sizes_fd_ < 0) return true;
    pollfd p{sizes_fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;
}

// The child is left to end by itself meanwhile: the destructor waits for
// it, long after it has gone.
std::vector<std::uintmax_t> background_sizes::take()
{
    std::vector<std::uintmax_t> sizes(paths_.size(), 0);
    const std::size_t wanted = sizes.size() * sizeof(std::uintmax_t);
    std::size_t got = 0;
    while (sizes_fd_ >= 0 && got < wanted) {
        const ssize_t n = ::read(sizes_fd_, reinterpret_cast<char*>(sizes.data()) + got, wanted - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (sizes_fd_ >= 0) ::close(sizes_fd_);
    sizes_fd_ = -1;
    return got == wanted ? sizes : sizes_or_zero(paths_, threads_);
}

}  // namespace platform
