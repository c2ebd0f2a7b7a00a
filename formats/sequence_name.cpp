/*
 * Decides from a file's name alone whether it stands for a sequence and for which start value.
 * start_value_digits is the single judge: it returns a view into the caller's name, and an empty
 * view is the "no" that the other checks rely on.
 */
#include "formats/sequence_name.h"

#include <cstddef>

#include "tal/decimal_digits.h"

using namespace numbers;

namespace formats {

namespace {

constexpr std::string_view database_prefix = "alq_";
constexpr std::uint64_t largest_value = 2147483647u;
constexpr int decimal_base = 10;

char lower_case(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only text is folded, so lower must already be in lower case.
bool equal_in_any_case(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (lower_case(text[i]) != lower[i]) return false;
    return true;
}

}  // namespace

std::string_view start_value_digits(std::string_view base_name)
{
    if (all_decimal_digits(base_name)) return base_name;
    // A match proves that the name has at least four characters, so the substr below cannot throw.
    // A bare "alq_" leaves an empty rest, which already means no sequence.
    if (equal_in_any_case(base_name.substr(0, database_prefix.size()), database_prefix)) {
        const std::string_view rest = base_name.substr(database_prefix.size());
        if (all_decimal_digits(rest)) return rest;
    }
    return {};
}

bool is_sequence_name(std::string_view base_name) { return !start_value_digits(base_name).empty(); }

bool start_value_in(std::string_view base_name, std::int32_t low, std::int32_t high)
{
    const std::string_view digits = start_value_digits(base_name);
    if (digits.empty()) return false;
    std::uint64_t value = 0;
    for (char c : digits) {
        value = value * decimal_base + static_cast<std::uint64_t>(c - '0');
        // Tested after each digit, so value is at most 2147483647 before the next step and cannot
        // overflow 64 bits, however long the name. Leading zeros add nothing: "0564" gives 564.
        if (value > largest_value) return false;
    }
    const auto start = static_cast<std::int64_t>(value);
    return low <= start && start <= high;
}

std::string_view without_extension(std::string_view name, std::string_view extension)
{
    // Without this, the subtraction would wrap around for a name shorter than the extension.
    if (name.size() < extension.size()) return name;
    const std::size_t stem = name.size() - extension.size();
    return equal_in_any_case(name.substr(stem), extension) ? name.substr(0, stem) : name;
}

std::string_view file_part(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string skipped_name_line(std::string_view base_name)
{
    return "Sequence " + std::string(base_name) + " skipped: its name is no start value.";
}

}  // namespace formats
