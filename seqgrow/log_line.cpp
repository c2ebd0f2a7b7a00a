#include "seqgrow/log_line.h"

#include <charconv>
#include <string_view>

#include "seqgrow/fixed_point.h"
#include "tal/conversions.h"

namespace {

constexpr int log_index_width = 4;
constexpr int log_logarithm_width = 8;
constexpr int log_decimals = 4;
constexpr std::size_t index_text_room = 16;
constexpr std::size_t log_line_room = index_text_room + 1 + fixed_point_max_length + log_logarithm_width;

// Writes value right-aligned in width to out; returns the length.
int format_right_aligned(char* out, std::uint32_t value, int width) {
    char digits[index_text_room];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const int length = static_cast<int>(end - digits);
    const int padding = width > length ? width - length : 0;
    for (int i = 0; i < padding; ++i) out[i] = ' ';
    for (int i = 0; i < length; ++i) out[padding + i] = digits[i];
    return padding + length;
}

// The line's text into out; returns the length.
int format_log_text(char* out, std::uint32_t index, tal_cref t) {
    int length = format_right_aligned(out, index, log_index_width);
    out[length++] = '\t';
    return length + format_fixed(out + length, decimal_logarithm(t), log_logarithm_width, log_decimals);
}

}  // namespace

long double decimal_logarithm(tal_cref t) {
    return static_cast<long double>(tal_log2(t)) * log10_of_2;
}

void append_right_aligned(std::string& s, std::uint32_t value, int width) {
    char text[index_text_room + 16];
    s.append(text, static_cast<std::size_t>(format_right_aligned(text, value, width)));
}

void append_fixed(std::string& s, long double x, int width, int decimals) {
    char text[fixed_point_max_length + 16];
    s.append(text, static_cast<std::size_t>(format_fixed(text, x, width, decimals)));
}

void format_log_line(std::string& s, std::uint32_t index, tal_cref t) {
    char line[log_line_room];
    s.append(line, static_cast<std::size_t>(format_log_text(line, index, t)));
}

void log_line(text_writer& log, std::uint32_t index, tal_cref t) {
    // Formatted on the stack: the loop allocates nothing per term.
    char line[log_line_room];
    log.write(std::string_view(line, static_cast<std::size_t>(format_log_text(line, index, t))));
    log.end_line();
}
