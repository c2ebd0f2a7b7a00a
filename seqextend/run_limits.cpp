#include "seqextend/run_limits.h"

#include <charconv>
#include <cmath>

namespace seqextend {

namespace {

struct time_unit {
    char letter;
    double seconds;
};
constexpr time_unit time_units[] = {{'s', 1}, {'m', 60}, {'h', 3600}, {'d', 86400}};

}  // namespace

std::optional<double> read_duration(std::string_view text)
{
    double factor = 1;
    if (!text.empty()) {
        for (const time_unit& unit : time_units) {
            if (text.back() != unit.letter) continue;
            factor = unit.seconds;
            text.remove_suffix(1);
            break;
        }
    }
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value * factor;
}

std::optional<std::uint64_t> read_count(std::string_view text, std::uint64_t low, std::uint64_t high)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

}  // namespace seqextend
