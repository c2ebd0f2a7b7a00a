#include "platform/byte_reader.h"

#include <utility>

#include "platform/file_descriptor.h"
#include "platform/run_time_error.h"

byte_reader::byte_reader(std::string path) : path_(std::move(path))
{
    fd_ = open_for_reading(path_);
}

byte_reader::~byte_reader()
{
    if (fd_ >= 0)
        close_quietly(fd_);
}

std::size_t byte_reader::read(char* data, std::size_t size)
{
    if (fd_ < 0)
        run_time_error(dos_error::file_not_open, path_, "file not open");
    return read_some(fd_, data, size, path_);
}

void byte_reader::close()
{
    if (fd_ < 0)
        return;
    int fd = fd_;
    fd_ = -1;
    close_checked(fd, path_);
}
