/*
 * Finds out how a sequence ended and words it for the legend. read_ending derives the .elf path
 * from the .log path, keeps the last non-blank line of that file and classifies it by its text;
 * with no such regular file it uses the last point of the log series. Input that matches no ending
 * yields the kind unknown, which ending_text turns into an empty string.
 */
#include "seqplot/sequence_ending.h"

#include <array>
#include <charconv>

#include "formats/expansion_stops.h"
#include "formats/index_prefix.h"
#include "formats/sequence_name.h"
#include "platform/file_system.h"
#include "platform/text_file.h"
#include "tal/decimal_digits.h"

using namespace platform;
using namespace numbers;
using namespace formats;

namespace seqplot {

namespace {

constexpr std::string_view term_separator = " = ";
// The index field of an .elf line: a blank, the index, " ." and blanks.
constexpr std::size_t index_field_width = index_prefix_width;

std::string_view trim_blanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The index of an .elf line (" 123 .   "), or nothing.
std::optional<std::uint32_t> elf_line_index(std::string_view line)
{
    if (line.size() < index_field_width) return std::nullopt;
    // For " 123 .   " the outer trim leaves "123 ."; dropping the dot and trimming again leaves
    // "123".
    std::string_view field = trim_blanks(line.substr(0, index_field_width));
    if (field.size() < 2 || field.back() != '.') return std::nullopt;
    field = trim_blanks(field.substr(0, field.size() - 1));
    std::uint32_t index = 0;
    if (!all_decimal_digits(field)) return std::nullopt;
    // from_chars reports an error above 4294967295, so an oversized index makes the line
    // unrecognised instead of wrapping round.
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), index);
    if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return index;
}

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace

// Only carriage returns are stripped from the end. Trimming blanks too would take the last blank
// of " = " from a line cut there, and the separator would no longer be found.
sequence_ending ending_from_elf_line(std::string_view line)
{
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::optional<std::uint32_t> index = elf_line_index(line);
    if (!index) return {};
    std::string_view rest = line.substr(index_field_width);
    std::size_t separator = rest.find(term_separator);
    if (separator == std::string_view::npos) {
        // A closing line: a cycle value, or the first term at or above the limit.
        std::string_view value = trim_blanks(rest);
        if (!all_decimal_digits(value)) return {};
        // Cycle values are tested first because they are digits too and would otherwise count as a
        // limit. Comparing text means a term of any length needs no conversion.
        for (const cycle_value& c : cycle_values)
            if (value == std::to_string(c.value)) return {ending_kind::cycle, *index, std::string(value)};
        return {ending_kind::limit, *index, ""};
    }
    std::string_view term = rest.substr(0, separator);
    std::string_view factors = rest.substr(separator + term_separator.size());
    // The order decides: a cut line is open even at last_term_index, and a prime there is an index
    // bound, not a 1 at the next index.
    if (factors.empty()) return {ending_kind::open, *index, ""};
    if (*index == last_term_index) return {ending_kind::index_bound, *index, ""};
    // A prime's line: its successor is 1, written to the .log only.
    if (factors == term && all_decimal_digits(term)) return {ending_kind::reached_one, *index + 1, ""};
    return {};
}

sequence_ending ending_from_log(const log_series& series)
{
    if (series.points.size() < 2) return {};
    const log_point& last = series.points.back();
    // Reported as last_term_index, the index the .elf route gives, so both sources produce the
    // same legend text.
    if (last.index == largest_line_index) return {ending_kind::index_bound, last_term_index, ""};
    if (last.log10_term == 0) return {ending_kind::reached_one, last.index, ""};
    return {};
}

std::string ending_text(const sequence_ending& e)
{
    std::string at = " at index " + std::to_string(e.index);
    switch (e.kind) {
        case ending_kind::reached_one: return "ends in 1" + at;
        case ending_kind::cycle: return "cycle " + e.value + at;
        case ending_kind::index_bound: return "index bound " + std::to_string(e.index);
        case ending_kind::limit: return "limit" + at;
        case ending_kind::open: return "open" + at;
        case ending_kind::unknown: break;
    }
    return "";
}

std::optional<std::string> elf_path_beside(std::string_view log_path)
{
    // A path no longer than the extension has no stem; this check also makes stem.back() below
    // valid. "dir/.log" is refused there, since no file name precedes its extension.
    if (log_path.size() <= log_extension.size()) return std::nullopt;
    std::string_view stem = log_path.substr(0, log_path.size() - log_extension.size());
    if (!equal_ignoring_case(log_path.substr(stem.size()), log_extension) || stem.back() == '/') return std::nullopt;
    return std::string(stem) += elf_extension;
}

sequence_ending read_ending(std::string_view log_path, const log_series& series)
{
    std::optional<std::string> elf = elf_path_beside(log_path);
    if (!elf || !is_regular_file(*elf)) return ending_from_log(series);
    text_reader file(*elf);
    // last starts empty, so a file of blank lines gives unknown; the log is not consulted then.
    std::string line, last;
    while (file.read_line(line))
        if (!trim_blanks(line).empty()) last.swap(line);
    file.close();
    return ending_from_elf_line(last);
}

}  // namespace seqplot
