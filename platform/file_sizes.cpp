#include "platform/file_sizes.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/directory_search.h"
#include "platform/file_descriptor.h"
#include "platform/file_system.h"
#include "platform/processor_turns.h"
#include "platform/spread_threads.h"

namespace platform {

namespace {

// Fewer files than this a thread of their own does not pay for.
constexpr std::size_t files_per_thread = 128;
// Beyond this many threads the directory's lookups gain nothing more.
constexpr int most_threads = 8;
// The names a thread looks at in one go, while the directory is read.
constexpr std::size_t files_per_share = 64;

// A number of a record: a path's length or a file's size, in this
// machine's order (the child and the run are one program).
constexpr std::size_t record_number_bytes = sizeof(std::uint64_t);

void append_number(std::string& to, std::uint64_t n)
{
    char bytes[record_number_bytes];
    std::memcpy(bytes, &n, sizeof n);
    to.append(bytes, sizeof bytes);
}

std::uint64_t read_number(std::string_view bytes)
{
    std::uint64_t n = 0;
    std::memcpy(&n, bytes.data(), sizeof n);
    return n;
}

void append_record(std::string& to, const std::string& path, std::uintmax_t size)
{
    append_number(to, path.size());
    to += path;
    append_number(to, size);
}

// Takes the first record off `rest`; false where it is cut short.
bool take_record(std::string_view& rest, std::string_view& path, std::uintmax_t& size)
{
    if (rest.size() < record_number_bytes) return false;
    const std::uint64_t length = read_number(rest);
    rest.remove_prefix(record_number_bytes);
    if (rest.size() < length || rest.size() - length < record_number_bytes) return false;
    path = rest.substr(0, length);
    size = read_number(rest.substr(length));
    rest.remove_prefix(length + record_number_bytes);
    return true;
}

void look_at(const std::vector<std::string>& paths, std::vector<std::uintmax_t>& sizes, std::size_t first,
             std::size_t end)
{
    for (std::size_t i = first; i < end; ++i) sizes[i] = size_or_zero(paths[i]);
}

}  // namespace

namespace {

std::vector<std::uintmax_t> sizes_on(const std::vector<std::string>& paths, int threads, processor_turns turns)
{
    std::vector<std::uintmax_t> sizes(paths.size(), 0);
    const std::size_t wanted = std::min<std::size_t>(
        {static_cast<std::size_t>(std::clamp(threads, 1, most_threads)), paths.size() / files_per_thread});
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

namespace {

// The sizes of listed files, looked at while the directories are read: the
// reading thread hands out a share of names each time it has read enough
// of them, to helper threads begun as the shares come, and takes its own
// part once it has read everything. Each size comes out as a record: the
// path's length, the path, and the size.
class sizes_as_listed {
public:
    sizes_as_listed(int threads, processor_turns turns)
        : most_helpers_(static_cast<std::size_t>(std::clamp(threads, 1, most_threads) - 1)), helpers_(std::move(turns))
    {}
    ~sizes_as_listed() { helpers_.join(); }
    sizes_as_listed(const sizes_as_listed&) = delete;
    sizes_as_listed& operator=(const sizes_as_listed&) = delete;

    void add(std::string path)
    {
        reading_.push_back(std::move(path));
        if (reading_.size() == files_per_share) hand_out();
    }

    // Once everything is read: the records of all sizes, in no fixed order.
    std::string records()
    {
        hand_out();
        {
            std::lock_guard<std::mutex> hold(mutex_);
            read_all_ = true;
        }
        more_.notify_all();
        look_at_shares();
        helpers_.join();
        return std::move(records_);
    }

private:
    void hand_out()
    {
        if (reading_.empty()) return;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            shares_.push_back(std::move(reading_));
        }
        reading_.clear();
        more_.notify_one();
        if (helpers_.size() >= most_helpers_) return;
        if (!helpers_.start([this] { look_at_shares(); })) most_helpers_ = helpers_.size();
    }

    void look_at_shares()
    {
        for (;;) {
            std::vector<std::string> share;
            {
                std::unique_lock<std::mutex> hold(mutex_);
                more_.wait(hold, [this] { return taken_ < shares_.size() || read_all_; });
                if (taken_ == shares_.size()) return;
                share = std::move(shares_[taken_++]);
            }
            std::string looked;
            for (const std::string& path : share) append_record(looked, path, size_or_zero(path));
            std::lock_guard<std::mutex> hold(mutex_);
            records_ += looked;
        }
    }

    std::size_t most_helpers_;
    std::vector<std::string> reading_;
    spread_threads helpers_;
    std::mutex mutex_;
    std::condition_variable more_;
    std::vector<std::vector<std::string>> shares_;
    std::size_t taken_ = 0;
    bool read_all_ = false;
    std::string records_;
};

// The records of the listed files' sizes, or nothing where a directory
// cannot be read.
std::optional<std::string> listed_sizes(const std::vector<listed_files>& listed, int threads, processor_turns turns)
{
    sizes_as_listed sizes(threads, std::move(turns));
    for (const listed_files& place : listed) {
        const std::vector<std::string_view> patterns(place.name_patterns.begin(), place.name_patterns.end());
        const std::string directory = place.directory.empty() ? std::string(".") : place.directory;
        if (visit_directory(directory, patterns, [&](std::size_t, std::string_view name) {
                sizes.add(place.directory + std::string(name));
            }))
            return std::nullopt;
    }
    return sizes.records();
}

// A child's exit code for sizes it could not send.
constexpr int sizes_not_sent = 1;

}  // namespace

template <class look>
void background_sizes::begin(look&& in_child)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    // The child begins on a processor of its own, while this one goes on
    // listing or forking, and its helpers on others.
    processor_turns turns;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
#ifdef __linux__
        processor_turns::let_move(turns.allowed());
        ::_exit(in_child(ends[1], processor_turns(turns.allowed())) ? 0 : sizes_not_sent);
#else
        ::_exit(in_child(ends[1], processor_turns()) ? 0 : sizes_not_sent);
#endif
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

background_sizes::background_sizes(std::vector<std::string> paths, int threads)
    : paths_(std::move(paths)), threads_(threads)
{
    begin([this](int fd, processor_turns turns) {
        const std::vector<std::uintmax_t> sizes = sizes_on(paths_, threads_, std::move(turns));
        return write_fully(fd, reinterpret_cast<const char*>(sizes.data()), sizes.size() * sizeof(std::uintmax_t)) == 0;
    });
}

background_sizes::background_sizes(const std::vector<listed_files>& listed, int threads)
    : threads_(threads), listed_(true)
{
    begin([&listed, threads](int fd, processor_turns turns) {
        std::optional<std::string> records = listed_sizes(listed, threads, std::move(turns));
        if (!records) return false;
        std::string message;
        append_number(message, records->size());
        message += *records;
        return write_fully(fd, message.data(), message.size()) == 0;
    });
}

background_sizes::~background_sizes() { reap(); }

void background_sizes::want(std::vector<std::string> paths) { paths_ = std::move(paths); }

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

bool background_sizes::read_fully(char* bytes, std::size_t size)
{
    std::size_t got = 0;
    while (sizes_fd_ >= 0 && got < size) {
        const ssize_t n = ::read(sizes_fd_, bytes + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got == size;
}

// The child is left to end by itself meanwhile: the destructor waits for
// it, long after it has gone.
std::vector<std::uintmax_t> background_sizes::take()
{
    std::vector<std::uintmax_t> sizes = listed_ ? take_listed() : take_in_order();
    if (sizes_fd_ >= 0) ::close(sizes_fd_);
    sizes_fd_ = -1;
    return sizes;
}

std::vector<std::uintmax_t> background_sizes::take_in_order()
{
    std::vector<std::uintmax_t> sizes(paths_.size(), 0);
    return read_fully(reinterpret_cast<char*>(sizes.data()), sizes.size() * sizeof(std::uintmax_t))
               ? sizes
               : sizes_or_zero(paths_, threads_);
}

std::vector<std::uintmax_t> background_sizes::take_listed()
{
    std::string length(record_number_bytes, '\0');
    std::string records;
    if (read_fully(length.data(), length.size())) {
        records.resize(read_number(length));
        if (!read_fully(records.data(), records.size())) records.clear();
    }
    std::unordered_map<std::string_view, std::uintmax_t> listed;
    for (std::string_view rest = records; !rest.empty();) {
        std::string_view path;
        std::uintmax_t size = 0;
        if (!take_record(rest, path, size)) break;
        listed.emplace(path, size);
    }
    std::vector<std::uintmax_t> sizes;
    sizes.reserve(paths_.size());
    for (const std::string& path : paths_) {
        const auto found = listed.find(path);
        sizes.push_back(found != listed.end() ? found->second : size_or_zero(path));
    }
    return sizes;
}

}  // namespace platform
