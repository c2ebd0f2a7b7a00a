/*
 * Tests whether a value splits a number, and passes engine results through, changing the first one
 * if the test variable was set when the object was built.
 */
#include "seqextend/factor_check.h"

#include <cstdlib>

namespace seqextend {

namespace {
constexpr const char* wrong_factor_seam = "SEQEXTEND_TEST_WRONG_FACTOR";
}

bool is_proper_divisor(const mpz_class& n, const mpz_class& f)
{
    return f > 1 && f < n && mpz_divisible_p(n.get_mpz_t(), f.get_mpz_t()) != 0;
}

engine_results::engine_results() : alter_next_(std::getenv(wrong_factor_seam) != nullptr) {}

mpz_class engine_results::take(const mpz_class& result)
{
    if (!alter_next_) return result;
    alter_next_ = false;
    return result + 1;
}

}  // namespace seqextend
