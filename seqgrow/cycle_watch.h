#pragma once
// Finding the first term of a sequence that repeats a recent one, with
// bounded memory: a ring of the last cycle_watch_terms terms. Every aliquot
// cycle known has at most 28 terms, so a sequence that has entered one is
// found within a turn of it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tal/tal.h"

namespace seqgrow {

constexpr std::size_t cycle_watch_terms = 64;

class cycle_watch {
public:
    // Notes the term of `index`; indexes are noted in ascending order.
    void note(numbers::tal_cref term, std::uint32_t index);

    // When `term`, the term of `index`, equals one of the terms noted (the
    // last cycle_watch_terms of them), the length of the cycle it closes:
    // index minus the index of the equal term. 0 when it equals none.
    std::uint32_t closed_length(numbers::tal_cref term, std::uint32_t index) const;

private:
    std::array<numbers::tal, cycle_watch_terms> terms_;
    std::array<std::uint32_t, cycle_watch_terms> indexes_{};
    std::size_t noted_ = 0;
};

// The screen line that names a cycle of `length` terms:
// "Cycle: perfect (length 1)", "Cycle: amicable (length 2)",
// "Cycle: sociable of length 28".
std::string cycle_line(std::uint32_t length);

}  // namespace seqgrow
