#pragma once
// What is left to read of a file whose size was seen when it was opened:
// once that much has come, the file is at its end without one more read to
// say so. A size of 0 says nothing (the kernel's own files show 0 and hold
// text), and a file that has grown since gives more than it said: both are
// read on to the read that returns nothing.

#include <cstddef>
#include <cstdint>

namespace platform {

class unread_bytes {
public:
    unread_bytes() = default;
    explicit unread_bytes(std::uintmax_t size) : left_(size) {}

    // Counts `got` bytes just read (more than 0); whether they were the last.
    bool last_read(std::size_t got)
    {
        if (left_ == 0) return false;
        if (got > left_) {
            left_ = 0;  // grown: its size is no longer known
            return false;
        }
        left_ -= got;
        return left_ == 0;
    }

private:
    std::uintmax_t left_ = 0;
};

}  // namespace platform
