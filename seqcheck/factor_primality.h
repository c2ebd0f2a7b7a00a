#pragma once
// Whether a factor of an .elf line is prime.

#include "tal/tal.h"

namespace seqcheck {

enum class primality {
    proved_prime,    // prime for certain
    probable_prime,  // passes the strong (Baillie-PSW) test
    composite,       // also 0 and 1
};

// Numbers below 3317044064679887385961981 (more than 24 digits' worth) are
// decided for certain: trial division below 65536, and above it strong
// rounds to the 13 bases 2, 3, 5, ..., 41, which no composite below that
// bound passes (Sorenson and Webster, 2015). Larger numbers, up to a short
// slot, take the library's strong test.
primality factor_primality(numbers::tal_cref f);

}  // namespace seqcheck
