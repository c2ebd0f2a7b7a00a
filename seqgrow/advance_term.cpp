#include "seqgrow/advance_term.h"

#include "platform/text_file.h"
#include "tal/channels.h"
#include "tal/divisor_sum.h"
#include "tal/primality.h"

namespace {

// Enters a stored factor f, which must divide the cofactor, with the
// exponent it has there; false when it does not divide.
bool add_stored_factor(const short_tal& f, term_factorization& work) {
    short_tal& cofactor = work.cofactor;
    if (tal_limbs(f) == 1) {
        if (tal_mod_small(cofactor, f.words[1]) != 0) return false;
        add_factor(f, work);
        return true;
    }
    short_tal quotient, remainder;
    tal_divmod(cofactor, f, quotient, remainder);
    if (!tal_is_zero(remainder)) return false;
    factor_list& list = work.list;
    if (list.full()) tal_precondition_failed("add_factor", "more distinct primes than a number of a short slot has");
    const int entry = list.count++;
    tal_copy(f, list.factor[entry]);
    list.exponent[entry] = 1;
    tal_copy(quotient, cofactor);
    // A cofactor below f is not divisible by it (nor is 1).
    while (tal_compare(cofactor, f) >= 0) {
        tal_divmod(cofactor, f, quotient, remainder);
        if (!tal_is_zero(remainder)) break;
        ++list.exponent[entry];
        tal_copy(quotient, cofactor);
    }
    return true;
}

factor_outcome guided_way(const stored_factors& stored, term_factorization& work) {
    short_pass(work);
    for (int i = 0; i < stored.count; ++i) {
        const short_tal& f = stored.factor[i];
        // 0 and 1 are no factors; 1 would also divide for ever.
        if (tal_limbs(f) == 1 && f.words[1] <= 1) return factor_outcome::non_factor_read;
        if (!add_stored_factor(f, work)) return factor_outcome::non_factor_read;
    }
    if (!tal_is_small(work.cofactor, 1)) add_factor(work.cofactor, work);
    return factor_outcome::complete;
}

factor_outcome unguided_way(term_factorization& work) {
    if (full_pass(work)) return factor_outcome::complete;
    // Base 13 alone is fooled by its pseudoprimes; the strong test is not
    // known to be fooled by any number.
    if (!primtest(work.cofactor) || !strong_prime_test(work.cofactor)) return factor_outcome::not_factorable;
    add_factor(work.cofactor, work);
    return factor_outcome::complete;
}

}  // namespace

factor_outcome factor_term(tal_cref n, const stored_factors& stored, bool exhausted, term_factorization& work) {
    tal_copy(n, work.cofactor);
    work.list.count = 0;
    const bool guided = !exhausted || stored.count > 0;
    const factor_outcome outcome = guided ? guided_way(stored, work) : unguided_way(work);
    if (outcome == factor_outcome::complete) sort_factor_list(work.list);
    return outcome;
}

bool verify_factorization(tal_cref n, const factor_list& list) { return factor_list_product_is(list, n); }

factor_outcome advance_term(tal& n, const stored_factors& stored, bool exhausted, term_factorization& work) {
    const factor_outcome outcome = factor_term(n, stored, exhausted, work);
    if (outcome != factor_outcome::complete) return outcome;
    const factor_list& list = work.list;
    tal sigma;
    if (!tal_divisor_sum_checked(list, n, sigma)) {
        text_writer& screen = text_writer::screen();
        screen.write("E R R O R:   Wrong factorization.");
        screen.end_line();
    }
    write_factor_list(list);

    tal_sub(sigma, n, n);
    return outcome;
}
