#include "platform/file_sizes.h"

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>

#include "platform/file_system.h"

namespace platform {

namespace {

// Fewer files than this a thread of their own does not pay for.
constexpr std::size_t files_per_thread = 128;
// Beyond this many threads the directory's lookups gain nothing more.
constexpr int most_threads = 8;

void look_at(const std::vector<std::string>& paths, std::vector<std::uintmax_t>& sizes, std::size_t first,
             std::size_t end)
{
    for (std::size_t i = first; i < end; ++i) sizes[i] = size_or_zero(paths[i]);
}

}  // namespace

std::vector<std::uintmax_t> sizes_or_zero(const std::vector<std::string>& paths, int threads)
{
    std::vector<std::uintmax_t> sizes(paths.size(), 0);
    const std::size_t wanted = std::min<std::size_t>(
        {static_cast<std::size_t>(std::clamp(threads, 1, most_threads)), paths.size() / files_per_thread});
    std::vector<std::thread> helpers;
    std::size_t first = 0;
    // This thread takes the last share; a thread that cannot be had leaves
    // its share to this one too, for a guess of the work is no reason to fail.
    for (std::size_t t = 1; t < wanted; ++t) {
        const std::size_t end = paths.size() * t / wanted;
        try {
            helpers.emplace_back(look_at, std::cref(paths), std::ref(sizes), first, end);
        } catch (const std::system_error&) {
            break;
        }
        first = end;
    }
    look_at(paths, sizes, first, paths.size());
    for (std::thread& helper : helpers) helper.join();
    return sizes;
}

}  // namespace platform
