#include "tal/channels.h"

#include <charconv>
#include <string>

#include "tal/conversions.h"

text_writer* channels[channel_slots] = {};
int channel_count = 0;

void channel_write(std::string_view text) {
    for (int c = 0; c < channel_count; ++c) {
        channels[c]->write(text);
    }
}

void channel_end_line() {
    for (int c = 0; c < channel_count; ++c) {
        channels[c]->end_line();
    }
}

void tal_write(tal_cref t) {
    std::string text;
    tal_to_string(t, 1, text);
    channel_write(text);
}

void write_factor_list(const factor_list& list) {
    if (channel_count == 0) {
        return;
    }
    // The whole factorization is formatted once and then handed to every
    // channel, so each channel receives exactly the same text.
    std::string text;
    std::string factor_text;
    for (int i = 0; i < list.count; ++i) {
        // An invalid factor leaves factor_text as it was (after its warning):
        // clear it so that nothing of the previous factor is repeated.
        factor_text.clear();
        tal_to_string(list.factor[i], 1, factor_text);
        text += factor_text;
        if (list.exponent[i] != 1) {
            char digits[8];
            const auto end = std::to_chars(digits, digits + sizeof digits, list.exponent[i]).ptr;
            text += '^';
            text.append(digits, end);
        }
        if (i + 1 != list.count) {
            text += " * ";
        }
    }
    channel_write(text);
}
