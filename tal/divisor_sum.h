#pragma once
// The sum of the divisors of a number from its prime factorization.

#include "tal/factor_list.h"
#include "tal/tal.h"

namespace numbers {

// sigma := sigma(n), the sum of all divisors of n = the product of the
// list's prime powers, formed as the product over the entries of
// 1 + p + ... + p^e (an entry with exponent 0 contributes 1). The list holds
// distinct factors (sorted and merged), whose product fits a short slot; its
// sigma then fits a full tal.
void tal_divisor_sum(const factor_list& list, tal& sigma);

// s := sigma(n) - n, the sum of the proper divisors of n, the successor of n
// in an aliquot sequence. n is the product of the list's prime powers, as
// for tal_divisor_sum; s may be n.
void tal_aliquot_sum(const factor_list& list, tal_cref n, tal& s);

// Whether the product of the list's prime powers equals n (a factor below 2
// makes it false).
bool factor_list_product_is(const factor_list& list, tal_cref n);

// sigma := sigma(n) as tal_divisor_sum does, and returns
// factor_list_product_is(list, n): one pass over the list for both.
bool tal_divisor_sum_checked(const factor_list& list, tal_cref n, tal& sigma);

}  // namespace numbers
