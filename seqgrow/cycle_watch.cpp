/*
 * Keeps recent terms in a ring and compares a new term with them, newest first, so the nearest
 * equal term gives the cycle length.
 */
#include "seqgrow/cycle_watch.h"

#include <algorithm>
#include <string>

using namespace numbers;

namespace seqgrow {

namespace {

constexpr std::uint32_t perfect_length = 1;
constexpr std::uint32_t amicable_length = 2;

}  // namespace

void cycle_watch::note(tal_cref term, std::uint32_t index)
{
    // noted_ counts on without wrapping: the 65th term (noted_ 64) lands in slot 0, over the
    // oldest.
    const std::size_t slot = noted_ % cycle_watch_terms;
    tal_copy(term, terms_[slot]);
    indexes_[slot] = index;
    ++noted_;
}

std::uint32_t cycle_watch::closed_length(tal_cref term, std::uint32_t index) const
{
    // Limits the search to filled slots and keeps noted_ - back from dropping below zero.
    const std::size_t held = std::min(noted_, cycle_watch_terms);
    for (std::size_t back = 1; back <= held; ++back) {
        const std::size_t slot = (noted_ - back) % cycle_watch_terms;
        if (tal_compare(term, terms_[slot]) == 0) return index - indexes_[slot];
    }
    return 0;
}

std::string cycle_line(std::uint32_t length)
{
    switch (length) {
        case perfect_length: return "Cycle: perfect (length 1)";
        case amicable_length: return "Cycle: amicable (length 2)";
        default: return "Cycle: sociable of length " + std::to_string(length);
    }
}

}  // namespace seqgrow
