/*
 * Picks round tick positions for two kinds of axis, plain values and numbers of digits. Both start
 * from the smallest nice step that could cover the span, widen the ends to ticks, count the result
 * and move to the next nice step while there are too many. The retry is needed because widening
 * the ends can add intervals that the first estimate did not foresee.
 */
#include "seqplot/nice_axis.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace seqplot {

namespace {

constexpr int mantissas[] = {1, 2, 5};
constexpr int mantissa_count = 3;
constexpr std::size_t label_capacity = 64;

nice_step make_step(int mantissa, int exponent) { return {mantissa * std::pow(10.0, exponent), mantissa, exponent}; }

int decimals_of(const nice_step& s) { return s.exponent < 0 ? -s.exponent : 0; }

}  // namespace

nice_step nice_step_at_least(double rough)
{
    int exponent = static_cast<int>(std::floor(std::log10(rough)));
    // log10 may land one off near powers of ten; settle by comparison.
    for (int e = exponent - 1; e <= exponent + 1; ++e)
        for (int m : mantissas) {
            nice_step s = make_step(m, e);
            // The small tolerance accepts a step that equals `rough` apart from rounding. For 30
            // the search passes 1, 2, 5, 10 and 20 and returns 50.
            if (s.step >= rough * (1 - 1e-12)) return s;
        }
    return make_step(1, exponent + 2);
}

nice_step next_nice_step(nice_step s)
{
    for (int i = 0; i + 1 < mantissa_count; ++i)
        if (mantissas[i] == s.mantissa) return make_step(mantissas[i + 1], s.exponent);
    return make_step(mantissas[0], s.exponent + 1);
}

axis_scale choose_axis(double smallest, double largest, int most_intervals, bool whole_steps)
{
    // Equal values would give a span of 0, whose logarithm is no usable exponent. 5.3 alone
    // becomes 5 to 6.
    if (!(largest > smallest)) {
        smallest = std::floor(smallest);
        largest = smallest + 1;
    }
    nice_step s = nice_step_at_least((largest - smallest) / most_intervals);
    if (whole_steps && s.step < 1) s = make_step(1, 0);
    for (;;) {
        // The 1e-9 keeps a value that lies on a tick, but is rounded slightly off it, from adding
        // an interval. For 5 to 104 with at most 10 intervals, step 10 gives 0 to 110, which is
        // 11, so step 20 follows with 0 to 120 in 6.
        double low = std::floor(smallest / s.step + 1e-9) * s.step;
        double high = std::ceil(largest / s.step - 1e-9) * s.step;
        int intervals = static_cast<int>(std::lround((high - low) / s.step));
        if (intervals <= most_intervals) return {low, high, s, intervals};
        s = next_nice_step(s);
    }
}

std::vector<double> tick_values(const axis_scale& scale)
{
    std::vector<double> ticks;
    ticks.reserve(static_cast<std::size_t>(scale.intervals) + 1);
    // Multiplying from `low` each time keeps rounding errors from adding up along the axis.
    for (int i = 0; i <= scale.intervals; ++i) ticks.push_back(scale.low + i * scale.step.step);
    return ticks;
}

std::string tick_label(double value, const nice_step& step)
{
    // Values within half a step of zero are zero: low + i * step can come
    // out as -1e-17 instead of 0.
    if (std::fabs(value) < step.step / 2) value = 0;
    char text[label_capacity];
    auto [end, error] = std::to_chars(text, text + label_capacity, value, std::chars_format::fixed, decimals_of(step));
    if (error != std::errc()) return "?";
    return std::string(text, end);
}

namespace {

// The digits of the tick at or below the logarithm `value` (value >= 0).
long digit_tick_at_or_below(double value, long step)
{
    // A logarithm v belongs to v + 1 digits: 23.7 with step 10 is 2.47 steps, so the tick is 20.
    // Below the first multiple the tick is 1.
    long k = static_cast<long>(std::floor((value + 1) / step + 1e-9));
    return k * step >= 1 ? k * step : 1;
}

// The digits of the tick at or above the logarithm `value`, and above `low`.
long digit_tick_at_or_above(double value, long step, long low)
{
    long k = static_cast<long>(std::ceil((value + 1) / step - 1e-9));
    long t = k * step >= 1 ? k * step : 1;
    // Both ends may fall on one tick, as 4 does with step 1 (5 digits); going one step up keeps
    // the axis from having no length.
    if (t <= low) t = low == 1 && step > 1 ? step : low + step;
    return t;
}

digit_scale digit_scale_with_step(double smallest, double largest, long step)
{
    digit_scale scale;
    long low = digit_tick_at_or_below(smallest, step);
    long high = digit_tick_at_or_above(largest, step, low);
    scale.low = static_cast<double>(low - 1);
    scale.high = static_cast<double>(high - 1);
    scale.digits.push_back(low);
    // The division drops the remainder, so a low tick of 1 is followed by 10 and not 11 when the
    // step is 10.
    for (long d = (low / step + 1) * step; d <= high; d += step) scale.digits.push_back(d);
    return scale;
}

}  // namespace

digit_scale choose_digit_axis(double smallest, double largest, int most_intervals)
{
    smallest = std::max(smallest, 0.0);
    largest = std::max(largest, smallest);
    // Digits are whole, hence a step of at least 1; this also covers a span of 0.
    nice_step s = nice_step_at_least(std::max((largest - smallest) / most_intervals, 1.0));
    for (;;) {
        digit_scale scale = digit_scale_with_step(smallest, largest, std::lround(s.step));
        if (static_cast<int>(scale.digits.size()) <= most_intervals + 1) return scale;
        s = next_nice_step(s);
    }
}

}  // namespace seqplot
