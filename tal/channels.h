#pragma once
// The library's output channels: up to four text outputs to which a number
// or a whole factorization is written in one call. tal_init makes channel 1
// the screen and sets channel_count to 1; the programs reassign them.

#include <cstddef>
#include <string_view>

#include "platform/text_file.h"
#include "tal/factor_list.h"
#include "tal/tal.h"

namespace numbers {

constexpr int channel_slots = 4;

// channels[0] is channel 1. Entries above channel_count are ignored.
extern platform::text_writer* channels[channel_slots];
extern int channel_count;

// Writes text to every channel 1 .. channel_count, without a line end.
void channel_write(std::string_view text);
// Puts at most `room` characters (room <= text_writer::max_reserve) on every
// channel: format(first) writes them from first on and returns one past the
// last. With one channel they are formatted straight into its buffer;
// otherwise once on the stack and handed to each channel.
template <typename Format>
void channel_put(std::size_t room, Format format)
{
    if (channel_count == 1) {
        char* const first = channels[0]->reserve(room);
        channels[0]->commit(static_cast<std::size_t>(format(first) - first));
        return;
    }
    char text[platform::text_writer::max_reserve];
    channel_write(std::string_view(text, static_cast<std::size_t>(format(text) - text)));
}

// Ends the line on every channel.
void channel_end_line();
// Writes the decimal text of t to every channel, without a line end.
void tal_write(tal_cref t);
// Writes the factorization, "2^3 * 3 * 5^2", to every channel, without a line
// end; an exponent of 1 is not written.
void write_factor_list(const factor_list& list);

}  // namespace numbers
