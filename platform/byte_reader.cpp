#include "platform/byte_reader.h"

#include <utility>

#include "platform/file_descriptor.h"
#include "platform/run_time_error.h"

namespace platform {

namespace {

constexpr std::size_t read_piece_size = 16384;

}  // namespace

byte_reader::byte_reader(std::string path) : path_(std::move(path))
{
    std::uintmax_t size = 0;
    fd_ = owned_descriptor(open_for_reading(path_, size));
    unread_ = unread_bytes(size);
}

byte_reader::byte_reader(std::string path, only_regular_file) : path_(std::move(path))
{
    std::uintmax_t size = 0;
    fd_ = owned_descriptor(open_if_regular(path_, size));
    unread_ = unread_bytes(size);
}

byte_reader::~byte_reader() = default;

std::size_t byte_reader::read(char* data, std::size_t size)
{
    if (!fd_.is_open()) run_time_error(dos_error::file_not_open, path_, "file not open");
    if (at_end_ || size == 0) return 0;
    const std::size_t got = read_some(fd_.get(), data, size, path_);
    at_end_ = got == 0 || unread_.last_read(got);
    return got;
}

bool byte_reader::read_rest(std::string& into, std::size_t limit)
{
    into.clear();
    char piece[read_piece_size];
    while (std::size_t n = read(piece, sizeof piece)) {
        into.append(piece, n);
        if (into.size() > limit) return false;
    }
    return true;
}

void byte_reader::close() { fd_.close(path_); }

}  // namespace platform
