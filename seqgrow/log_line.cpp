#include "seqgrow/log_line.h"

#include <cstdio>
#include <string_view>

#include "tal/conversions.h"

namespace {

constexpr int log_index_width = 4;
constexpr int log_logarithm_width = 8;
constexpr int log_decimals = 4;

}  // namespace

long double decimal_logarithm(tal_cref t) {
    return static_cast<long double>(tal_log2(t)) * log10_of_2;
}

void append_right_aligned(std::string& s, std::uint32_t value, int width) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%*u", width, static_cast<unsigned>(value));
    s.append(text, static_cast<std::size_t>(length));
}

void append_fixed(std::string& s, long double x, int width, int decimals) {
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%*.*Lf", width, decimals, x);
    s.append(text, static_cast<std::size_t>(length));
}

void format_log_line(std::string& s, std::uint32_t index, tal_cref t) {
    append_right_aligned(s, index, log_index_width);
    s += '\t';
    append_fixed(s, decimal_logarithm(t), log_logarithm_width, log_decimals);
}

void log_line(text_writer& log, std::uint32_t index, tal_cref t) {
    // Formatted on the stack: the loop allocates nothing per term.
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%*u\t%*.*Lf", log_index_width, static_cast<unsigned>(index),
                                     log_logarithm_width, log_decimals, decimal_logarithm(t));
    log.write(std::string_view(line, static_cast<std::size_t>(length)));
    log.end_line();
}
