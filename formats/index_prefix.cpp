#include "formats/index_prefix.h"

#include <string_view>

#include "tal/channels.h"

std::size_t format_index_prefix(std::uint32_t index, char* field) {
    char digits[10];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + index % 10);
        index /= 10;
    } while (index != 0);
    std::size_t length = 0;
    field[length++] = ' ';
    while (count > 0) field[length++] = digits[--count];
    field[length++] = ' ';
    field[length++] = '.';
    while (length < index_prefix_width) field[length++] = ' ';
    return length;
}

void write_index_prefix(std::uint32_t index) {
    char field[index_prefix_capacity];
    const std::size_t length = format_index_prefix(index, field);
    channel_write(std::string_view(field, length));
}
