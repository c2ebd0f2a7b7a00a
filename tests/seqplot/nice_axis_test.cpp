/*
 * Checks the choice of axis steps, ends, ticks and labels, mostly with tables of inputs and
 * worked-out results. A rough spacing is rounded up to a nice step, an axis is laid over the data
 * in whole steps, and the axis then yields its tick values and their labels. A randomised test
 * recomputes the next finer step to show that the axis is as fine as its bound permits. A separate
 * group covers axes that count digits, where the tick for d digits sits at d - 1.
 */
#include "seqplot/nice_axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace seqplot;

namespace {

TEST(nice_step_at_least, rounds_up_to_one_two_or_five_times_a_power_of_ten)
{
    // Each pair is a rough spacing and the step expected for it. A spacing already on the ladder
    // stays as it is (2 gives 2), while one slightly above moves up a whole rung (2.1 gives 5, 5.5
    // gives 10).
    const std::pair<double, double> cases[] = {
        {1, 1},      {1.01, 2},  {2, 2},   {2.1, 5},     {5, 5},       {5.5, 10},         {0.3, 0.5},
        {0.07, 0.1}, {0.1, 0.1}, {19, 20}, {1000, 1000}, {1001, 2000}, {8191.875, 10000}, {1e-5, 1e-5},
        {3e7, 5e7},
    };
    for (auto [rough, step] : cases) EXPECT_DOUBLE_EQ(nice_step_at_least(rough).step, step) << "rough " << rough;
}

TEST(next_nice_step, climbs_the_one_two_five_ladder)
{
    // The start value 0.1 is itself a rung, so the first call must already yield 0.2. The climb
    // runs through 1 and 10 to show that the mantissa wraps into the next power of ten.
    nice_step s = nice_step_at_least(0.1);
    const double ladder[] = {0.2, 0.5, 1, 2, 5, 10, 20};
    for (double expected : ladder) {
        s = next_nice_step(s);
        EXPECT_DOUBLE_EQ(s.step, expected);
    }
}

struct axis_case {
    double smallest, largest;
    int most;
    bool whole;
    double low, high, step;
};

TEST(choose_axis, encloses_the_data_with_nice_ends)
{
    // The bound fixes the step first, then the ends move out to multiples of it. For 0 to 433 with
    // 8 intervals, 433 / 8 is about 54.1, which rounds up to 100 and gives 0 to 500. For 0 to 3
    // the quotient 0.375 would give 0.5, but whole steps raise it to 1.
    const axis_case cases[] = {
        {0, 433, 8, true, 0, 500, 100},        // a sequence of 434 terms
        {0, 65536, 8, true, 0, 70000, 10000},  // the longest sequence
        {0, 3, 8, true, 0, 3, 1},              // whole steps, not 0.5
        {0, 0, 8, true, 0, 1, 1},              // a single term
        {2.4409, 45.3, 8, false, 0, 50, 10},
        {2.4409, 2.8426, 8, false, 2.4, 2.9, 0.1},
        {0, 144.17, 8, false, 0, 160, 20},      // terms up to the default limit
        {0.7782, 0.7782, 8, false, 0, 1, 0.2},  // a flat line: the unit interval
        {1, 1, 8, false, 1, 2, 0.2},
        {0, 1, 8, false, 0, 1, 0.2},
        {3, 7, 8, false, 3, 7, 0.5},
    };
    for (const axis_case& c : cases) {
        axis_scale a = choose_axis(c.smallest, c.largest, c.most, c.whole);
        std::string what = std::string("[") + std::to_string(c.smallest) + ", " + std::to_string(c.largest) + "]";
        // The ends get an absolute tolerance because multiples of a step such as 0.1 are not exact
        // in binary.
        EXPECT_NEAR(a.low, c.low, 1e-9) << what;
        EXPECT_NEAR(a.high, c.high, 1e-9) << what;
        EXPECT_DOUBLE_EQ(a.step.step, c.step) << what;
    }
}

// Over many ranges: the ends enclose the data, the steps stay within the
// bound, and the next finer step would not.
TEST(choose_axis, is_as_fine_as_the_bound_allows)
{
    std::mt19937_64 rng(20240607);
    std::uniform_real_distribution<double> magnitude(-3, 6);
    for (int trial = 0; trial < 20000; ++trial) {
        // The exponents are drawn evenly, not the values, so small and large ranges between 0.001
        // and a million come up equally often.
        double a = std::pow(10.0, magnitude(rng)), b = std::pow(10.0, magnitude(rng));
        // b is a power of ten and thus positive, so these trials have 0 as their smallest value,
        // the usual start of an index axis.
        if (trial % 3 == 0) a = 0;
        double smallest = std::min(a, b), largest = std::max(a, b);
        // The bound runs from 4 to 10. The periods 7, 3 and 2 share no factor, so every bound
        // meets both zero and non-zero starts, with and without whole steps.
        int most = 4 + trial % 7;
        bool whole = trial % 2 == 0;
        axis_scale s = choose_axis(smallest, largest, most, whole);
        std::string what = std::string("smallest ") + std::to_string(smallest) + " largest " + std::to_string(largest) +
                           " most " + std::to_string(most) + (whole ? " whole" : "");
        // Rounding errors grow with the step, so the tolerance is a fraction of it.
        double slack = s.step.step * 1e-9;
        ASSERT_LE(s.low, smallest + slack) << what;
        ASSERT_GE(s.high, largest - slack) << what;
        ASSERT_LE(s.intervals, most) << what;
        ASSERT_GE(s.intervals, 1) << what;
        ASSERT_NEAR(s.low + s.intervals * s.step.step, s.high, slack * 10) << what;
        ASSERT_TRUE(s.step.mantissa == 1 || s.step.mantissa == 2 || s.step.mantissa == 5) << what;
        ASSERT_NEAR(s.low / s.step.step, std::round(s.low / s.step.step), 1e-6) << what;
        if (whole) {
            ASSERT_GE(s.step.step, 1) << what;
        }
        // One rung finer would need more intervals than allowed.
        nice_step finer = s.step;
        // Neighbouring rungs differ by a factor of at most 2.5, so starting from a 5.5th of the
        // step lands below it. For step 10, 1.82 rounds up to 2, the climb reaches 5, and 10 ends
        // the loop, leaving 5. The factor 0.99 keeps a rounded copy of the step itself from
        // counting as finer.
        for (nice_step t = nice_step_at_least(s.step.step / 5.5); t.step < s.step.step * 0.99; t = next_nice_step(t))
            finer = t;
        // With whole steps, a step of 1 has no permitted finer rung, so there is nothing to prove.
        if (finer.step < s.step.step && !(whole && finer.step < 1)) {
            // The 1e-9 is in units of the finer step. It keeps an end that lies on a multiple from
            // being pushed a whole step outwards by rounding.
            double low = std::floor(smallest / finer.step + 1e-9) * finer.step;
            double high = std::ceil(largest / finer.step - 1e-9) * finer.step;
            ASSERT_GT(std::lround((high - low) / finer.step), most) << what;
        }
    }
}

TEST(tick_values, runs_from_low_to_high_in_steps)
{
    axis_scale s = choose_axis(2.4409, 2.8426, 8, false);
    std::vector<double> t = tick_values(s);
    // Five intervals of 0.1 need six ticks, as both ends are included. The assertion stops the
    // test before front() and back() could touch an empty vector.
    ASSERT_EQ(t.size(), 6u);
    EXPECT_NEAR(t.front(), 2.4, 1e-12);
    EXPECT_NEAR(t.back(), 2.9, 1e-12);
}

TEST(tick_label, shows_the_decimals_the_step_needs)
{
    // The values include typical rounding residue: 2.4000000000000004 must read 2.4, and -1e-17
    // must lose its minus sign yet keep the one decimal of step 0.2. The steps are rungs already,
    // so nice_step_at_least leaves them unchanged.
    const struct {
        double value, step;
        const char* label;
    } cases[] = {
        {0, 1, "0"},
        {70000, 10000, "70000"},
        {2.4000000000000004, 0.1, "2.4"},
        {0.6000000000000001, 0.2, "0.6"},
        {-1e-17, 0.2, "0.0"},
        {0.05, 0.05, "0.05"},
        {150, 50, "150"},
        {12.5, 0.5, "12.5"},
        {-0.0, 1, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tick_label(c.value, nice_step_at_least(c.step)), c.label) << c.value << " step " << c.step;
}

}  // namespace

namespace {

// Ticks by digits: 1 digit at 0, d digits at d - 1.
TEST(choose_digit_axis, ticks_1_and_multiples_of_a_nice_step)
{
    struct digit_case {
        double smallest, largest;
        int most_intervals;
        std::vector<long> digits;
    };
    // In the first case the tick for 50 digits sits at 49, below 49.84, so 60 is needed. With at
    // most 5 intervals the step grows to 20. Where the data start above the first digit, the axis
    // does too: 19.0 is exactly the position of 20 digits.
    const digit_case cases[] = {
        {2.44, 49.84, 9, {1, 10, 20, 30, 40, 50, 60}},
        {2.44, 49.84, 5, {1, 20, 40, 60}},
        {0, 144.24, 8, {1, 20, 40, 60, 80, 100, 120, 140, 160}},
        {0.0, 0.9, 8, {1, 2}},        // the sequence of 10: one digit throughout
        {0.7782, 0.7782, 8, {1, 2}},  // all terms equal
        {2.44, 6.01, 8, {3, 4, 5, 6, 7, 8}},
        {55.2, 55.9, 8, {56, 57}},
        {19.0, 40.0, 8, {20, 25, 30, 35, 40, 45}},
    };
    for (const digit_case& c : cases) {
        digit_scale s = choose_digit_axis(c.smallest, c.largest, c.most_intervals);
        EXPECT_EQ(s.digits, c.digits) << c.smallest << ".." << c.largest;
        EXPECT_LE(s.low, c.smallest);
        EXPECT_GE(s.high, c.largest);
        // Exact comparison works here, since the ends are whole numbers, which a double holds
        // exactly.
        EXPECT_EQ(s.low, s.digits.front() - 1.0);
        EXPECT_EQ(s.high, s.digits.back() - 1.0);
        // An axis of n intervals has n + 1 ticks.
        EXPECT_LE(s.digits.size(), static_cast<std::size_t>(c.most_intervals) + 1);
    }
}

}  // namespace
