#include "seqpack/factorization_ok.h"

#include "formats/elf_line.h"
#include "tal/channels.h"

factorization_verdict factorization_ok(tal_cref term, const factor_list& factors, index_display& display)
{
    tal product;
    factorization_verdict verdict = factorization_verdict::product_too_big;
    if (multiply_factors(factors, product)) {
        // 0 has no factorization: a factor 0 would make any list "multiply"
        // to it and get the other factors stored.
        if (tal_compare(product, term) == 0 && !tal_is_zero(term))
            return factorization_verdict::ok;
        verdict = factorization_verdict::wrong;
    }
    display.begin_message();
    write_factor_list(factors);
    channel_end_line();
    return verdict;
}
