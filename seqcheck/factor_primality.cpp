#include "seqcheck/factor_primality.h"

#include <array>

#include "seqcheck/wide_prime_test.h"
#include "tal/conversions.h"
#include "tal/primality.h"

namespace {

constexpr std::array<limb, 13> proof_bases = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41};

// The least composite that passes strong rounds to all 13 bases.
const tal& proof_bound()
{
    static const tal bound = [] {
        tal t;
        string_to_tal("3317044064679887385961981", t);
        return t;
    }();
    return bound;
}

bool small_is_prime(limb v)
{
    if (v < 2)
        return false;
    for (unsigned d = 2; d * d <= v; ++d)
        if (v % d == 0)
            return false;
    return true;
}

// n is at least 65536 and below the proof bound.
bool proved_by_strong_rounds(tal_cref n)
{
    if ((n.words[1] & 1) == 0)
        return false;
    for (limb base : proof_bases)
        if (!strong_probable_prime(n, base))
            return false;
    return true;
}

}  // namespace

primality factor_primality(tal_cref f)
{
    bool prime;
    if (tal_limbs(f) == 1) {
        prime = small_is_prime(f.words[1]);
    } else if (tal_compare(f, proof_bound()) < 0) {
        prime = proved_by_strong_rounds(f);
    } else {
        prime = tal_limbs(f) <= short_tal_capacity ? strong_prime_test(f) : wide_strong_prime_test(f);
        if (prime)
            return primality::probable_prime;
    }
    return prime ? primality::proved_prime : primality::composite;
}
