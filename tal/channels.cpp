#include "tal/channels.h"

#include <charconv>
#include <string>

#include "tal/conversions.h"

using namespace platform;

namespace numbers {

text_writer* channels[channel_slots] = {};
int channel_count = 0;

void tal_flush_outputs() noexcept { text_writer::flush_all_quietly(); }

void channel_write(std::string_view text)
{
    for (int c = 0; c < channel_count; ++c) {
        channels[c]->write(text);
    }
}

void channel_end_line()
{
    for (int c = 0; c < channel_count; ++c) {
        channels[c]->end_line();
    }
}

namespace {

// Room for the factor part of a line before it goes to the channels: a
// factor's digits, its exponent and the separator fit whatever is left.
constexpr int factor_text_room = 4096;
constexpr int exponent_room = 8;
constexpr std::string_view factor_separator = " * ";
constexpr int factor_entry_room = tal_max_digits + exponent_room + 4;

}  // namespace

void tal_write(tal_cref t)
{
    if (!tal_has_valid_length(t)) {
        // The warning is tal_to_string's; nothing else is written.
        std::string text;
        tal_to_string(t, 1, text);
        channel_write(text);
        return;
    }
    char buffer[tal_max_digits];
    char* const end = buffer + tal_max_digits;
    const char* first = tal_put_decimal(t, end);
    channel_write(std::string_view(first, static_cast<std::size_t>(end - first)));
}

void write_factor_list(const factor_list& list)
{
    if (channel_count == 0) {
        return;
    }
    // The factorization is formatted into one buffer, handed to every
    // channel whenever it fills, so each channel receives the same text.
    char text[factor_text_room];
    int length = 0;
    for (int i = 0; i < list.count; ++i) {
        if (length + factor_entry_room > factor_text_room) {
            channel_write(std::string_view(text, static_cast<std::size_t>(length)));
            length = 0;
        }
        const short_tal& f = list.factor[i];
        if (tal_has_valid_length(f)) {
            char digits[tal_max_digits];
            char* const end = digits + tal_max_digits;
            const char* first = tal_put_decimal(f, end);
            for (const char* p = first; p != end; ++p) text[length++] = *p;
        } else {
            // Its warning only: nothing of the factor is written.
            std::string ignored;
            tal_to_string(f, 1, ignored);
        }
        if (list.exponent[i] != 1) {
            text[length++] = '^';
            length = static_cast<int>(
                std::to_chars(text + length, text + length + exponent_room, list.exponent[i]).ptr - text);
        }
        if (i + 1 != list.count) {
            for (char c : factor_separator) text[length++] = c;
        }
    }
    channel_write(std::string_view(text, static_cast<std::size_t>(length)));
}

}  // namespace numbers
