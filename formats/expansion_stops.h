#pragma once
// Where the expansion of a sequence stops, the same in every program that
// writes, checks, extends or draws sequences: at the last term index, and
// at the values by which sequences enter the cycles they are known to end in.

#include <cstdint>

namespace formats {

// The index of the last term a sequence may reach; a closing line may carry
// the index after it.
constexpr std::uint32_t last_term_index = 65535;

// Values by which sequences are known to enter a cycle, with the cycle's
// length: 1184 (amicable with 1210), 2620 (amicable with 2924) and the
// perfect number 8128.
struct cycle_value {
    std::uint16_t value;
    std::uint32_t length;
};
constexpr cycle_value cycle_values[] = {{1184, 2}, {2620, 2}, {8128, 1}};

}  // namespace formats
