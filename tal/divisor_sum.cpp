#include "tal/divisor_sum.h"

void tal_divisor_sum(const factor_list& list, tal& sigma) {
    // 1 + p + ... + p^e by running powers of p, none above n, and one
    // product into sigma per prime.
    tal sum, power;
    tal_set_small(1, sigma);
    for (int i = 0; i < list.count; ++i) {
        tal_set_small(1, sum);
        tal_set_small(1, power);
        for (unsigned e = 0; e < list.exponent[i]; ++e) {
            tal_mul(power, list.factor[i], power);
            tal_add(sum, power, sum);
        }
        tal_mul(sigma, sum, sigma);
    }
}

void tal_aliquot_sum(const factor_list& list, tal_cref n, tal& s) {
    tal sigma;
    tal_divisor_sum(list, sigma);
    tal_sub(sigma, n, s);
}
