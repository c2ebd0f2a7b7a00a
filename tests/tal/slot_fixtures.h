#pragma once
// Fixtures of the number-library tests: a slot with guard words behind it,
// and factor lists built from decimal texts.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "tal/factor_list.h"
#include "tal/tal.h"
#include "tests/tal/gmp_reference.h"

// A slot followed by words that no routine may touch.
struct guarded_short_tal {
    numbers::short_tal slot;
    numbers::limb guard[8];
    guarded_short_tal() { std::fill(std::begin(guard), std::end(guard), numbers::limb{0xA5A5}); }
    bool guard_intact() const
    {
        return std::all_of(std::begin(guard), std::end(guard), [](numbers::limb w) { return w == 0xA5A5; });
    }
};

// One entry of a factor list, the factor as decimal text.
struct factor_entry {
    std::string factor;
    std::uint16_t exponent;
    bool operator==(const factor_entry&) const = default;
};

inline numbers::factor_list make_factor_list(const std::vector<factor_entry>& entries)
{
    numbers::factor_list list;
    for (const factor_entry& e : entries) {
        list.factor[list.count] = gmp_reference::make_tal<numbers::short_tal_capacity>(mpz_class(e.factor));
        list.exponent[list.count] = e.exponent;
        ++list.count;
    }
    return list;
}
