#include "seqgrow/advance_term.h"

#include "platform/text_file.h"
#include "tal/channels.h"
#include "tal/divisor_sum.h"
#include "tal/primality.h"

namespace {

factor_outcome guided_way(const stored_factors& stored, term_factorization& work) {
    short_pass(work);
    short_tal quotient, remainder;
    for (int i = 0; i < stored.count; ++i) {
        const short_tal& f = stored.factor[i];
        // 0 and 1 are no factors; 1 would also divide for ever.
        if (tal_compare(f, tal_one) <= 0) return factor_outcome::non_factor_read;
        tal_divmod(work.cofactor, f, quotient, remainder);
        if (!tal_is_zero(remainder)) return factor_outcome::non_factor_read;
        add_factor(f, work);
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

bool verify_factorization(tal_cref n, const factor_list& list) {
    // Every factor is at least 2, so the product only grows: once it passes
    // n it is wrong, and it never needs more than twice n's limbs.
    tal product;
    tal_set_small(1, product);
    for (int i = 0; i < list.count; ++i) {
        if (tal_compare(list.factor[i], tal_one) <= 0) return false;
        for (unsigned e = 0; e < list.exponent[i]; ++e) {
            tal_mul(list.factor[i], product, product);
            if (tal_compare(product, n) > 0) return false;
        }
    }
    return tal_compare(product, n) == 0;
}

factor_outcome advance_term(tal& n, const stored_factors& stored, bool exhausted, term_factorization& work) {
    const factor_outcome outcome = factor_term(n, stored, exhausted, work);
    if (outcome != factor_outcome::complete) return outcome;
    const factor_list& list = work.list;
    if (!verify_factorization(n, list)) {
        text_writer& screen = text_writer::screen();
        screen.write("E R R O R:   Wrong factorization.");
        screen.end_line();
    }
    write_factor_list(list);

    tal_aliquot_sum(list, n, n);
    return outcome;
}
