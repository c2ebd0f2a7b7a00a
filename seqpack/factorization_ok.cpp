#include "seqpack/factorization_ok.h"

#include "tal/channels.h"

using namespace platform;
using namespace numbers;
using namespace formats;

namespace seqpack {

factorization_verdict check_factorization(tal_cref term, const factor_list& factors)
{
    tal product;
    if (!multiply_factors(factors, product)) return factorization_verdict::product_too_big;
    // 0 has no factorization: a factor 0 would make any list "multiply" to
    // it and get the other factors stored.
    if (tal_compare(product, term) == 0 && !tal_is_zero(term)) return factorization_verdict::ok;
    return factorization_verdict::wrong;
}

factorization_verdict check_factorization(const elf_line& line)
{
    if (!line.wide_term_known || !line.wide_product_known) return check_factorization(line.term, line.factors);
    // As above: a term 0 is never factored.
    if (line.wide_product == line.wide_term && line.wide_term != 0) return factorization_verdict::ok;
    return factorization_verdict::wrong;
}

void show_failed_list(const factor_list& factors, index_display& display)
{
    display.begin_message();
    write_factor_list(factors);
    channel_end_line();
}

factorization_verdict factorization_ok(tal_cref term, const factor_list& factors, index_display& display)
{
    const factorization_verdict verdict = check_factorization(term, factors);
    if (verdict != factorization_verdict::ok) show_failed_list(factors, display);
    return verdict;
}

}  // namespace seqpack
