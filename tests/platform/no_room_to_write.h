#pragma once
// For death tests: from here on a file cannot grow beyond
// room_to_write bytes (the file size limit, with SIGXFSZ ignored, so a
// write beyond it fails with EFBIG as one on a full disk fails), in the
// child process only. The room leaves the test framework's capture of the
// child's messages intact.

#include <cstddef>

#include <sys/resource.h>

#include "platform/write_signals.h"

constexpr std::size_t room_to_write = 4096;

inline void leave_no_room_to_write()
{
    platform::refuse_writes_without_signals();
    const rlimit little_room{room_to_write, room_to_write};
    ::setrlimit(RLIMIT_FSIZE, &little_room);
}
