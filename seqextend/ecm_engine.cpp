#include "seqextend/ecm_engine.h"

#include <ecm.h>

#include <array>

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

std::optional<mpz_class> ecm_curve(const mpz_class& n, double b1)
{
    ecm_params params;
    ecm_init(params);
    params->method = ECM_ECM;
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

}  // namespace seqextend
