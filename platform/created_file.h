#pragma once
// A file the program has just created, still open for writing: the writer
// that fills it takes over the descriptor instead of opening the name again.

#include <string>

#include "platform/owned_descriptor.h"

namespace platform {

struct created_file {
    std::string path;
    owned_descriptor fd;
};

}  // namespace platform
