/*
 * Splits a term into primes by moving them out of the cofactor into the factor list, both kept in
 * one term_factorization that the passes share. The short pass covers only the start of the prime
 * table, the full pass all of it. What the full pass has left once the square root is passed goes
 * through add_factor as the last prime.
 */
#include "seqgrow/trial_division.h"

#include <cmath>

#include "tal/prime_runs.h"
#include "tal/prime_table.h"

using namespace numbers;

namespace seqgrow {

void fill_small_primes(int count)
{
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
            // Stopping comes after the division, so a square is still caught: for 25 the root is
            // 5, and 5 is tried before the loop could end.
            if (prime_table[j] > root) break;
        }
        if (!composite) prime_table[found++] = candidate;
    }
}

void add_factor(tal_cref x, term_factorization& work)
{
    factor_list& list = work.list;
    if (list.full()) tal_precondition_failed("add_factor", "more distinct primes than a number of a short slot has");
    const int entry = list.count++;
    // Copy first: x may be the cofactor itself, which changes below.
    tal_copy(x, list.factor[entry]);
    list.exponent[entry] = 0;
    short_tal& factor = list.factor[entry];
    short_tal& cofactor = work.cofactor;
    if (tal_limbs(factor) == 1) {
        list.exponent[entry] = static_cast<std::uint16_t>(tal_divide_out(cofactor, factor.words[1]));
        return;
    }
    // The rest entered as the last factor: it divides itself once.
    if (tal_compare(cofactor, factor) == 0) {
        list.exponent[entry] = 1;
        tal_set_small(1, cofactor);
        return;
    }
    short_tal quotient, remainder;
    tal_divmod(cofactor, factor, quotient, remainder);
    // The division runs one step ahead, and the quotient replaces the cofactor only after a zero
    // remainder. For a cofactor of p squared the exponent goes to 1, then 2, and the cofactor ends
    // at 1.
    while (!tal_is_small(cofactor, 1) && tal_is_zero(remainder)) {
        ++list.exponent[entry];
        tal_copy(quotient, cofactor);
        tal_divmod(cofactor, factor, quotient, remainder);
    }
}

void short_pass(term_factorization& work)
{
    if (tal_is_small(work.cofactor, 1)) return;
    tal_divide_out_primes(work.cofactor, prime_range{0, small_prime_count, false}, work.list);
}

bool full_pass(term_factorization& work)
{
    const bool passed_root = tal_divide_out_primes(work.cofactor, prime_range{0, prime_table_size, true}, work.list);
    if (!passed_root) return false;
    // For 202, 2 is divided out and 101 is left as prime once 11 exceeds its root.
    if (!tal_is_small(work.cofactor, 1)) add_factor(work.cofactor, work);
    return true;
}

}  // namespace seqgrow
