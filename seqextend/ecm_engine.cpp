#include "seqextend/ecm_engine.h"

#include <ecm.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <thread>

// GMP-ECM 7.0 leaks the curve it sets up in every call (4 small numbers,
// 128 bytes); the leak checker of a sanitizer build is told to pass over
// what the library allocates.
#if defined(__SANITIZE_ADDRESS__)
#define SEQEXTEND_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SEQEXTEND_LEAK_CHECKER 1
#endif
#endif
#ifdef SEQEXTEND_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace seqextend {

namespace {

// The parameter of curve 0 in a round (curve k takes this plus k) for
// GMP-ECM's batch parametrization with squares, which takes any small value.
constexpr unsigned long first_curve_parameter = 1000;

// The short run before the quadratic sieve: curves at B1 = 2e3 for factors
// of 12 to 16 digits, which cost a sieve on the whole composite far more
// than the few curves that find them; below 35 digits PARI alone is faster.
// The curves rise with the composite's size, as the sieve's cost does:
// measured on the composites of 276 and 564 from 40 to 60 digits (338 of
// them), 3, 6, 12 and 25 curves from 40, 45, 50 and 55 digits took 14.9 s
// where 12 curves at every size took 16.1 s (0 curves at 40 to 44 digits:
// 3.3 s against 2.1 s); from 35 to 39 digits (96 composites) 2 curves and
// the program's sieve took 0.86 s, 4 curves 0.90 s, 8 curves 1.10 s, PARI
// alone 1.09 s. A second level (40 curves at 11e3 from 48 digits) paid
// before PARI's sieve, no longer before the program's own.
constexpr double prepass_b1 = 2e3;
constexpr int prepass_factor_digits = 15;
struct prepass_row {
    int from_digits;
    int curves;
};
constexpr std::array<prepass_row, 5> prepass_table{{{35, 2}, {40, 3}, {45, 6}, {50, 12}, {55, 25}}};

constexpr std::array<ecm_level, 10> ecm_table{{
    {15, 2e3, 25},
    {20, 11e3, 86},
    {25, 5e4, 214},
    {30, 25e4, 430},
    {35, 1e6, 904},
    {40, 3e6, 2350},
    {45, 11e6, 4480},
    {50, 43e6, 7553},
    {55, 11e7, 17769},
    {60, 26e7, 42017},
}};

}  // namespace

std::vector<ecm_level> ecm_schedule(int cofactor_digits)
{
    std::vector<ecm_level> levels;
    const double depth = cofactor_digits * ecm_depth_ratio;
    for (const ecm_level& level : ecm_table)
        if (level.digits <= depth) levels.push_back(level);
    return levels;
}

std::vector<ecm_level> ecm_prepass(int cofactor_digits)
{
    std::vector<ecm_level> levels;
    for (auto row = prepass_table.rbegin(); row != prepass_table.rend(); ++row)
        if (cofactor_digits >= row->from_digits) {
            levels.push_back({prepass_factor_digits, prepass_b1, row->curves});
            break;
        }
    return levels;
}

namespace {

// What tells the curves of a round to stop: a factor found by one of them,
// or the deadline. GMP-ECM asks a function without arguments, so each
// thread of a round names its round here.
struct round_stop {
    std::atomic<bool> factor_found{false};
    std::chrono::steady_clock::time_point deadline;
    bool due() const
    {
        return factor_found.load(std::memory_order_relaxed) || std::chrono::steady_clock::now() >= deadline;
    }
};
thread_local const round_stop* current_round = nullptr;

int stop_as_soon_as_possible() { return current_round != nullptr && current_round->due() ? 1 : 0; }

// Takes curves from the shared count until the round stops.
void run_curves(const mpz_class& n, double b1, int curves, round_stop& stop, std::atomic<int>& next,
                std::atomic<int>& run, std::mutex& guard, std::optional<mpz_class>& factor)
{
    current_round = &stop;
    for (int curve = next.fetch_add(1); !stop.due() && curve < curves; curve = next.fetch_add(1)) {
        std::optional<mpz_class> f = ecm_curve(n, b1, curve);
        if (f) {
            const std::lock_guard<std::mutex> lock(guard);
            if (!factor) factor = std::move(f);
            stop.factor_found = true;
        }
        // A curve cut short by the stop is not counted as run.
        if (f || !stop.due()) ++run;
    }
    current_round = nullptr;
}

}  // namespace

std::optional<mpz_class> ecm_curve(const mpz_class& n, double b1, int curve)
{
    ecm_params params;
    ecm_init(params);
    params->method = ECM_ECM;
    // The curve's parameter follows from its number: a run finds the same
    // factors in the same time again.
    params->param = ECM_PARAM_BATCH_SQUARE;
    mpz_set_ui(params->sigma, first_curve_parameter + static_cast<unsigned long>(curve));
    params->stop_asap = stop_as_soon_as_possible;
    mpz_class found;
    mpz_class number = n;
#ifdef SEQEXTEND_LEAK_CHECKER
    __lsan_disable();
#endif
    const int outcome = ecm_factor(found.get_mpz_t(), number.get_mpz_t(), b1, params);
#ifdef SEQEXTEND_LEAK_CHECKER
    __lsan_enable();
#endif
    ecm_clear(params);
    if (outcome <= ECM_NO_FACTOR_FOUND || found <= 1 || found >= n) return std::nullopt;
    return found;
}

ecm_round ecm_curves(const mpz_class& n, double b1, int curves, int threads,
                     std::chrono::steady_clock::time_point deadline)
{
    round_stop stop;
    stop.deadline = deadline;
    std::atomic<int> next{0}, run{0};
    std::mutex guard;
    ecm_round round;
    const int helpers = std::min(threads, curves) - 1;
    {
        std::vector<std::jthread> others;
        for (int k = 0; k < helpers; ++k)
            others.emplace_back([&] { run_curves(n, b1, curves, stop, next, run, guard, round.factor); });
        run_curves(n, b1, curves, stop, next, run, guard, round.factor);
    }
    round.curves_run = run;
    return round;
}

}  // namespace seqextend
