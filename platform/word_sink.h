#pragma once
// Where 16-bit words go: a word file, or the staged contents of a file that
// replaces another (platform/staged_replacement.h).

#include <cstdint>

namespace platform {

class word_sink {
public:
    virtual void write_word(std::uint16_t w) = 0;

protected:
    ~word_sink() = default;
};

}  // namespace platform
