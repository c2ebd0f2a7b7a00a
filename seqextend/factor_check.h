#pragma once
// The check that every result of an engine passes before it is used: a
// proper divisor of the number it was asked to split.
//
// For tests only: with the environment variable SEQEXTEND_TEST_WRONG_FACTOR
// set (to anything), the first result of an engine is replaced by that
// result plus 1 before the check, so that a test can see a wrong "factor"
// refused. Nothing else in the program reads the environment.

#include <gmpxx.h>

namespace seqextend {

// Whether f is a proper divisor of n (1 < f < n, f divides n).
bool is_proper_divisor(const mpz_class& n, const mpz_class& f);

class engine_results {
public:
    engine_results();
    // The engine's result as it is to be checked (altered once by the
    // test seam).
    mpz_class take(const mpz_class& result);

private:
    bool alter_next_ = false;
};

}  // namespace seqextend
