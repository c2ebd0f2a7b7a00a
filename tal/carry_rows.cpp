#include "tal/carry_rows.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#endif

namespace numbers {

namespace carry_rows {

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Leaf 7, subleaf 0 of cpuid: the structured extended features.
constexpr unsigned extended_features_leaf = 7;
constexpr unsigned bmi2_bit = 1u << 8;  // in ebx
constexpr unsigned adx_bit = 1u << 19;  // in ebx

bool ask_processor()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid_count(extended_features_leaf, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
    return (ebx & bmi2_bit) != 0 && (ebx & adx_bit) != 0;
}
#else
bool ask_processor() { return false; }
#endif

}  // namespace

bool processor_has_adx()
{
    static const bool has = adx_rows_built && ask_processor();
    return has;
}

}  // namespace carry_rows

}  // namespace numbers
