#pragma once
// The check of one .elf line: do the factors multiply to the term?

#include "formats/elf_line.h"
#include "seqpack/index_display.h"
#include "tal/factor_list.h"
#include "tal/tal.h"

namespace seqpack {

enum class factorization_verdict {
    ok,
    wrong,            // the product is not the term
    product_too_big,  // the product does not fit a full tal, so it is not the term
};

// Multiplies the factors out and compares the product with the term; writes
// nothing.
factorization_verdict check_factorization(numbers::tal_cref term, const numbers::factor_list& factors);
// The same check of a line as read: in 128 bits when its term and product
// are known there, otherwise on its number slots.
factorization_verdict check_factorization(const formats::elf_line& line);

// Shows a list that failed the check on a screen line of its own, as it was
// read (unsorted, in the form of an .elf factorization; an empty list gives
// an empty line).
void show_failed_list(const numbers::factor_list& factors, index_display& display);

// The check and, when it fails, the list on the screen.
factorization_verdict factorization_ok(numbers::tal_cref term, const numbers::factor_list& factors,
                                       index_display& display);

}  // namespace seqpack
