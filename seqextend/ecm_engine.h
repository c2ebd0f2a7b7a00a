#pragma once
// ECM through the GMP-ECM library: one curve per call, and the schedule of
// B1 bounds for a cofactor of a given size.

#include <gmpxx.h>

#include <chrono>
#include <optional>
#include <vector>

namespace seqextend {

// One level of the schedule: the curves that find a factor of `digits`
// digits with good odds at bound B1 (GMP-ECM's own table for its default
// parametrization).
struct ecm_level {
    int digits;
    double b1;
    int curves;
};

// The levels to run on a composite of `cofactor_digits` digits before the
// quadratic sieve takes it (or before it is handed on as too large): those
// for factors up to ecm_depth_ratio of its size.
constexpr double ecm_depth_ratio = 0.28;
std::vector<ecm_level> ecm_schedule(int cofactor_digits);

// The short run of curves for small factors before a sieve factors a composite
// of `cofactor_digits` digits whole, more curves for a larger one (none
// below the size where PARI alone is faster).
std::vector<ecm_level> ecm_prepass(int cofactor_digits);

// Curve number `curve` (its parameter follows from the number) at bound b1;
// the factor found, when it is a proper one. Inside a round of ecm_curves
// the round's stop cuts it short.
std::optional<mpz_class> ecm_curve(const mpz_class& n, double b1, int curve);

// Curves at bound b1, up to `curves` of them on `threads` threads at once,
// until one finds a factor or the deadline passes (a curve at work then
// stops too). The first factor found, when it is a proper one, and the
// curves run to their end.
struct ecm_round {
    std::optional<mpz_class> factor;
    int curves_run = 0;
};
ecm_round ecm_curves(const mpz_class& n, double b1, int curves, int threads,
                     std::chrono::steady_clock::time_point deadline);

}  // namespace seqextend
