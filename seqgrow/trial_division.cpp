#include "seqgrow/trial_division.h"

#include <cmath>

#include "tal/prime_table.h"
#include "tal/primality.h"

void fill_small_primes(int count) {
    prime_table[0] = 2;
    prime_table[1] = 3;
    int found = 2;
    limb candidate = 3;
    while (found < count) {
        candidate += 2;
        const auto root = static_cast<limb>(std::lround(std::sqrt(static_cast<double>(candidate))));
        bool composite = false;
        for (int j = 0; j < found; ++j) {
            if (candidate % prime_table[j] == 0) {
                composite = true;
                break;
            }
            if (prime_table[j] > root) break;
        }
        if (!composite) prime_table[found++] = candidate;
    }
}

void add_factor(tal_cref x, term_factorization& work) {
    factor_list& list = work.list;
    if (list.full()) tal_precondition_failed("add_factor", "more distinct primes than a number of a short slot has");
    const int entry = list.count++;
    // Copy first: x may be the cofactor itself, which changes below.
    tal_copy(x, list.factor[entry]);
    list.exponent[entry] = 0;
    short_tal& factor = list.factor[entry];
    short_tal& cofactor = work.cofactor;
    if (tal_limbs(factor) == 1) {
        // A one-limb divisor: the remainder alone decides, the quotient is
        // formed in place only when it divides.
        const limb d = factor.words[1];
        while (!tal_is_small(cofactor, 1) && tal_mod_small(cofactor, d) == 0) {
            tal_divmod_small(cofactor, d);
            ++list.exponent[entry];
        }
        return;
    }
    short_tal quotient, remainder;
    tal_divmod(cofactor, factor, quotient, remainder);
    while (!tal_is_small(cofactor, 1) && tal_is_zero(remainder)) {
        ++list.exponent[entry];
        tal_copy(quotient, cofactor);
        tal_divmod(cofactor, factor, quotient, remainder);
    }
}

void short_pass(term_factorization& work) {
    short_tal divisor;
    for (int j = 0; j < small_prime_count && !tal_is_small(work.cofactor, 1); ++j) {
        if (tal_mod_small(work.cofactor, prime_table[j]) == 0) {
            tal_set_small(prime_table[j], divisor);
            add_factor(divisor, work);
        }
    }
}

namespace {

// d > s for a one-limb d.
bool exceeds(limb d, const short_tal& s) { return tal_limbs(s) == 1 && d > s.words[1]; }

}  // namespace

bool full_pass(term_factorization& work) {
    short_tal root, divisor;
    tal_isqrt(work.cofactor, root);
    limb d = 0;
    for (int j = 0; j < prime_table_size; ++j) {
        d = prime_table[j];
        if (tal_mod_small(work.cofactor, d) == 0) {
            tal_set_small(d, divisor);
            add_factor(divisor, work);
            tal_isqrt(work.cofactor, root);
        }
        if (exceeds(d, root)) break;
    }
    if (!exceeds(d, root)) return false;
    if (!tal_is_small(work.cofactor, 1)) add_factor(work.cofactor, work);
    return true;
}
