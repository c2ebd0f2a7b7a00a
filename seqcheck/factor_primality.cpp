#include "seqcheck/factor_primality.h"

#include <array>

#include "tal/conversions.h"
#include "tal/primality.h"

using namespace numbers;

namespace seqcheck {

namespace {

constexpr std::array<limb, 13> proof_bases = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41};

// The least composite that passes strong rounds to all 13 bases.
const short_tal& proof_bound()
{
    static const short_tal bound = [] {
        short_tal t;
        string_to_tal("3317044064679887385961981", t);
        return t;
    }();
    return bound;
}

// x := x^2 mod n.
void square_mod(short_tal& x, tal_cref n)
{
    tal square, quotient;
    tal_mul(x, x, square);
    tal_divmod(square, n, quotient, x);
}

// Whether the odd n (above the base) passes one strong round to the base:
// with n - 1 = d 2^s and d odd, base^d = 1 or base^(d 2^r) = -1 for some
// r < s.
bool strong_round(tal_cref n, limb base)
{
    short_tal n_minus_1, d, x, b;
    tal_sub(n, tal_one, n_minus_1);
    tal_copy(n_minus_1, d);
    int s = 0;
    while ((d.words[1] & 1) == 0) {
        tal_shift_right(d, 1);
        ++s;
    }
    tal_set_small(base, b);
    tal_powmod(b, d, n, x);
    if (tal_is_small(x, 1) || tal_compare(x, n_minus_1) == 0) return true;
    for (int r = 1; r < s; ++r) {
        square_mod(x, n);
        if (tal_compare(x, n_minus_1) == 0) return true;
        if (tal_is_small(x, 1)) return false;
    }
    return false;
}

// n is at least 65536 and below the proof bound.
bool proved_by_strong_rounds(tal_cref n)
{
    if ((n.words[1] & 1) == 0) return false;
    for (limb base : proof_bases)
        if (!strong_round(n, base)) return false;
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
        if (strong_prime_test(f)) return primality::probable_prime;
        prime = false;
    }
    return prime ? primality::proved_prime : primality::composite;
}

}  // namespace seqcheck
