/*
 * Holds one anonymous mapping from constructor to destructor.
 */
#include "platform/shared_memory.h"

#include <cerrno>

#include <sys/mman.h>

#include "platform/run_time_error.h"

namespace platform {

// mmap refuses a length of 0, so 0 bytes becomes 1, and size() then returns 1.
shared_memory::shared_memory(std::size_t bytes) : bytes_(bytes == 0 ? 1 : bytes)
{
    void* p = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) system_error_exit(file_operation::create, "memory shared between jobs", errno);
    data_ = p;
}

shared_memory::~shared_memory() { ::munmap(data_, bytes_); }

}  // namespace platform
