#pragma once
// Memory shared with the processes forked while it lives: anonymous, in no
// file, zero-filled at the start. What parallel jobs tell the run while
// they work (not what they leave behind: that goes through their output).

#include <cstddef>

namespace platform {

class shared_memory {
public:
    // A failure to map it ends the program with its run-time error.
    explicit shared_memory(std::size_t bytes);
    ~shared_memory();
    shared_memory(const shared_memory&) = delete;
    shared_memory& operator=(const shared_memory&) = delete;

    void* data() const { return data_; }
    std::size_t size() const { return bytes_; }

private:
    void* data_ = nullptr;
    std::size_t bytes_ = 0;
};

}  // namespace platform
