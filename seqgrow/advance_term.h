#pragma once
// Factoring one term of a sequence and replacing it by its successor
// s(n) = sigma(n) - n.

#include "formats/alq_reader.h"
#include "seqgrow/trial_division.h"
#include "tal/tal.h"

namespace seqgrow {

enum class factor_outcome {
    complete,        // the list holds the term's prime factorization
    not_factorable,  // a cofactor failed the primality tests: the sequence ends here
    non_factor_read  // a stored factor does not divide the term: the file is wrong
};

// Factors n (a term of a short slot, above 1) into work.list, sorted
// ascending with equal factors merged.
// The guided way (the file still has records, or this term has some): the
// short pass, then each stored factor, and the rest entered as the largest
// prime without a test, as the .alq format guarantees. The unguided way
// (file used up, no records for this term): the full pass, and a rest
// without a factor below 65536 is accepted only when it passes both primtest
// and strong_prime_test.
factor_outcome factor_term(numbers::tal_cref n, const formats::stored_factors& stored, bool exhausted,
                           term_factorization& work);

// Whether the product of the list's prime powers equals n.
bool verify_factorization(numbers::tal_cref n, const numbers::factor_list& list);

// Factors n, reports a wrong product on the screen, writes the factor part of
// the .elf line through the channels and replaces n by sigma(n) - n, which
// may not fit a short slot. Unless the outcome is complete, nothing is
// written and n keeps its value. A term below 2^64 is factored on machine
// words, with the same decisions and text; work is then left as it was.
factor_outcome advance_term(numbers::tal& n, const formats::stored_factors& stored, bool exhausted,
                            term_factorization& work);

}  // namespace seqgrow
