#pragma once
// Axis scales with "nice" ticks: steps of 1, 2 or 5 times a power of ten,
// and ends on whole multiples of the step that enclose the data.

#include <string>
#include <vector>

namespace seqplot {

struct nice_step {
    double step;   // mantissa * 10^exponent
    int mantissa;  // 1, 2 or 5
    int exponent;
};

struct axis_scale {
    double low;   // the first tick, at or below the smallest value
    double high;  // the last tick, at or above the largest value
    nice_step step;
    int intervals;  // number of steps from low to high
};

// The smallest nice step that is at least `rough` (rough > 0).
nice_step nice_step_at_least(double rough);

// The next larger nice step (1 -> 2 -> 5 -> 10 ...).
nice_step next_nice_step(nice_step s);

// The scale for values from `smallest` to `largest` with at most
// `most_intervals` steps between its ends, as fine as that allows.
// `whole_steps` keeps the step at 1 or more (for term indexes). When all
// values are equal, the scale covers the unit interval [floor(v), floor(v) + 1].
axis_scale choose_axis(double smallest, double largest, int most_intervals, bool whole_steps);

// The tick positions low, low + step, ..., high.
std::vector<double> tick_values(const axis_scale& scale);

// A tick's label: fixed-point with as many decimals as the step needs
// (none for steps of 1 and more); never "-0".
std::string tick_label(double value, const nice_step& step);

// A scale of the logarithm (base 10) of terms, ticked by numbers of digits:
// a term of d digits is at least 10^(d-1), so the tick for d digits is at
// d - 1. The ticks are 1 and the multiples of a nice step (1, 2 or 5 times
// a power of ten, at least 1): 1, 10, 20, 30 ... digits.
struct digit_scale {
    double low;                // the first tick's logarithm
    double high;               // the last tick's logarithm
    std::vector<long> digits;  // the ticks, ascending
};

// The digit scale for logarithms from `smallest` to `largest` (both at
// least 0) with at most `most_intervals` steps between ticks.
digit_scale choose_digit_axis(double smallest, double largest, int most_intervals);

}  // namespace seqplot
