/*
 * Turns the text of a .log file into points for drawing. The file reader goes line by line, hands
 * each line to the parser, keeps the points in file order and counts the other lines unless they
 * are blank. The parser moves a position through the line with the two skip helpers, which return
 * the position unchanged when nothing matches; comparing before and after is how it notices a
 * missing part.
 */
#include "seqplot/log_file.h"

#include <charconv>
#include <system_error>

#include "formats/sequence_name.h"
#include "platform/text_file.h"
#include "tal/decimal_digits.h"

using namespace platform;
using namespace numbers;
using namespace formats;

namespace seqplot {

namespace {

// Far beyond the logarithm of any term (below 145); keeps the arithmetic of
// the chart's scale finite whatever a damaged file holds.
constexpr double largest_logarithm = 1e12;

bool is_separator(char c) { return c == ' ' || c == '\t'; }
std::size_t skip_separators(std::string_view s, std::size_t pos)
{
    while (pos < s.size() && is_separator(s[pos])) ++pos;
    return pos;
}

std::size_t skip_digits(std::string_view s, std::size_t pos)
{
    while (pos < s.size() && is_decimal_digit(s[pos])) ++pos;
    return pos;
}

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

bool parse_log_line(std::string_view line, log_point& point)
{
    std::size_t pos = skip_separators(line, 0);
    std::size_t index_end = skip_digits(line, pos);
    if (index_end == pos) return false;
    // The range holds digits alone, so what can fail here is the size: 4294967295 still fits the
    // 32-bit index, 4294967296 is refused.
    auto [index_stop, index_error] = std::from_chars(line.data() + pos, line.data() + index_end, point.index);
    if (index_error != std::errc()) return false;

    pos = skip_separators(line, index_end);
    if (pos == index_end) return false;
    std::size_t value_end = skip_digits(line, pos);
    if (value_end == pos) return false;
    if (value_end < line.size() && line[value_end] == '.') {
        std::size_t fraction_end = skip_digits(line, value_end + 1);
        // A point needs digits on both sides: "2." is refused here, ".5" already failed the check
        // above.
        if (fraction_end == value_end + 1) return false;
        value_end = fraction_end;
    }
    auto [value_stop, value_error] =
        std::from_chars(line.data() + pos, line.data() + value_end, point.log10_term, std::chars_format::fixed);
    // A very long run of digits can exceed a double, which from_chars reports as an error. The
    // comparison is negated so that a NaN would be refused too.
    if (value_error != std::errc() || value_stop != line.data() + value_end || !(point.log10_term <= largest_logarithm))
        return false;

    return skip_separators(line, value_end) == line.size();
}

bool is_blank_line(std::string_view line) { return skip_separators(line, 0) == line.size(); }

std::string series_name(std::string_view path)
{
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Strictly longer, so that a file named by the extension alone keeps its name instead of
    // getting an empty one.
    if (name.size() > log_extension.size() &&
        equal_ignoring_case(name.substr(name.size() - log_extension.size()), log_extension))
        name.remove_suffix(log_extension.size());
    return std::string(name);
}

log_reading read_log_file(const std::string& path)
{
    log_reading reading;
    reading.series.name = series_name(path);
    text_reader file(path);
    std::string line;
    std::size_t line_number = 0;
    log_point point{};
    while (file.read_line(line)) {
        ++line_number;
        if (parse_log_line(line, point)) {
            // A failed parse may leave a new index in `point`; it is stored only after a success,
            // which sets both fields.
            reading.series.points.push_back(point);
        } else if (!is_blank_line(line)) {
            // The count is still 0 only at the first bad line, so later ones do not replace the
            // number.
            if (reading.malformed_lines == 0) reading.first_malformed_line = line_number;
            ++reading.malformed_lines;
        }
    }
    file.close();
    return reading;
}

}  // namespace seqplot
