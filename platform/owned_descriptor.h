#pragma once
// An open file descriptor with one owner. It moves, it is never copied, and
// it is closed exactly once: on the normal path by close(), which reports a
// failure (a write the system accepted may fail only there), and otherwise
// when it goes out of scope, quietly (a path being abandoned). The file
// classes of the OS layer hold their files in one of these.

#include <string>
#include <utility>

namespace platform {

class owned_descriptor {
public:
    owned_descriptor() = default;
    // Takes over `fd` (-1: nothing open).
    explicit owned_descriptor(int fd) noexcept : fd_(fd) {}
    owned_descriptor(owned_descriptor&& other) noexcept : fd_(other.release()) {}
    owned_descriptor& operator=(owned_descriptor&& other) noexcept;
    ~owned_descriptor() { close_quietly(); }
    owned_descriptor(const owned_descriptor&) = delete;
    owned_descriptor& operator=(const owned_descriptor&) = delete;

    int get() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }

    // Closes the descriptor; a failure ends the program naming `path`.
    void close(const std::string& path);
    // Closes the descriptor; 0, or the errno of a failure.
    int close_for_error() noexcept;
    // Closes the descriptor, ignoring failures.
    void close_quietly() noexcept;
    // Gives the descriptor up without closing it (one the program does not
    // own, such as standard output).
    int release() noexcept { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

}  // namespace platform
