#include "seqgrow/log_line.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "seqgrow/fixed_point.h"
#include "tal/conversions.h"
#include "tal/word_decimal.h"

using namespace platform;
using namespace numbers;

namespace seqgrow {

namespace {

constexpr int log_index_width = 4;
constexpr int log_logarithm_width = 8;
constexpr int log_decimals = 4;
constexpr std::size_t index_text_room = 16;
constexpr std::size_t log_line_room = index_text_room + 1 + fixed_point_max_length + log_logarithm_width;

// Writes value right-aligned in width to out; returns the length.
int format_right_aligned(char* out, std::uint32_t value, int width)
{
    const int length = word_digit_count(value);
    const int padding = width > length ? width - length : 0;
    for (int i = 0; i < padding; ++i) out[i] = ' ';
    put_word_digits(value, out + padding + length);
    return padding + length;
}

// The index field of a line: an index below 10^4 fills the four characters
// of the field exactly, its leading zeros turned into blanks.
constexpr std::uint32_t four_digit_bound = 10000;
static_assert(log_index_width == 4, "put by put_four_digits");

// An index of five digits (up to the last index a sequence reaches, 65535)
// overflows the field by one digit, with no blank.
constexpr std::uint32_t five_digit_bound = 100000;
constexpr int five_digits = 5;

int format_log_index(char* out, std::uint32_t index)
{
    if (index >= four_digit_bound) {
        if (index >= five_digit_bound) return format_right_aligned(out, index, log_index_width);
        out[0] = static_cast<char>('0' + index / four_digit_bound);
        put_four_digits(index % four_digit_bound, out + 1);
        return five_digits;
    }
    put_four_digits(index, out);
    for (int i = 0; i < log_index_width - 1 && out[i] == '0'; ++i) out[i] = ' ';
    return log_index_width;
}

// log10(2) * 10^log_decimals: the binary logarithm in units of the last
// printed decimal.
constexpr double log_scale = static_cast<double>(log10_of_2 * 10000.0L);
constexpr std::uint64_t log_scale_integer = 10000;
// How close to a rounding boundary (in units of the last printed decimal)
// the quick logarithm may come and still decide the printed digits. The
// quick value and the extended-precision one differ by a few units of the
// double's last place, below 10^-8 units for any number of a full tal.
constexpr double decision_margin = 1e-6;

// The logarithm's field from the double-precision log2 of the limb sum when
// it decides the printed digits, which it does unless the value lies within
// decision_margin of a rounding boundary; then (or for a sum that
// overflowed) returns -1 and the extended-precision logarithm decides.
int format_quick_logarithm(char* out, tal_cref t)
{
    const double s = tal_limb_sum(t);
    if (!(s >= 1.0) || !std::isfinite(s)) return -1;
    const double scaled = std::log2(s) * log_scale;
    const auto below = static_cast<std::uint64_t>(scaled);
    const double fraction = scaled - static_cast<double>(below);
    if (std::fabs(fraction - 0.5) < decision_margin) return -1;
    const std::uint64_t q = below + (fraction > 0.5 ? 1 : 0);
    static_assert(log_scale_integer == 10000, "four decimals, put by put_four_digits");
    const std::uint64_t whole = q / log_scale_integer;
    const int length = word_digit_count(whole) + 1 + log_decimals;
    const int padding = log_logarithm_width > length ? log_logarithm_width - length : 0;
    std::memset(out, ' ', log_logarithm_width);
    char* const end = out + padding + length;
    put_four_digits(static_cast<std::uint32_t>(q % log_scale_integer), end - log_decimals);
    end[-log_decimals - 1] = '.';
    put_word_digits(whole, end - log_decimals - 1);
    return padding + length;
}

// The line's text into out; returns the length.
int format_log_text(char* out, std::uint32_t index, tal_cref t)
{
    int length = format_log_index(out, index);
    out[length++] = '\t';
    const int quick = format_quick_logarithm(out + length, t);
    if (quick >= 0) return length + quick;
    return length + format_fixed(out + length, decimal_logarithm(t), log_logarithm_width, log_decimals);
}

}  // namespace

long double decimal_logarithm(tal_cref t) { return static_cast<long double>(tal_log2(t)) * log10_of_2; }

void append_right_aligned(std::string& s, std::uint32_t value, int width)
{
    char text[index_text_room + 16];
    s.append(text, static_cast<std::size_t>(format_right_aligned(text, value, width)));
}

void append_fixed(std::string& s, long double x, int width, int decimals)
{
    char text[fixed_point_max_length + 16];
    s.append(text, static_cast<std::size_t>(format_fixed(text, x, width, decimals)));
}

void format_log_line(std::string& s, std::uint32_t index, tal_cref t)
{
    char line[log_line_room];
    s.append(line, static_cast<std::size_t>(format_log_text(line, index, t)));
}

void log_line(text_writer& log, std::uint32_t index, tal_cref t)
{
    // Formatted straight into the file's buffer.
    static_assert(log_line_room <= text_writer::max_reserve);
    char* const line = log.reserve(log_line_room);
    log.commit(static_cast<std::size_t>(format_log_text(line, index, t)));
    log.end_line();
}

}  // namespace seqgrow
