#include "seqgrow/cycle_watch.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "tests/seqgrow/seqgrow_test_support.h"

using namespace platform;
using namespace numbers;
using namespace seqgrow;

namespace {

using seqgrow_test::number;

// Feeds the terms in order, as the expansion does: each new term is checked
// against those before it, then noted. Returns the index and length of the
// first cycle closed, or {0, 0}.
std::pair<std::uint32_t, std::uint32_t> first_cycle(const std::vector<const char*>& terms)
{
    cycle_watch watch;
    for (std::uint32_t i = 0; i < terms.size(); ++i) {
        const tal t = number<tal_capacity>(terms[i]);
        if (const std::uint32_t length = watch.closed_length(t, i)) return {i, length};
        watch.note(t, i);
    }
    return {0, 0};
}

TEST(CycleWatch, FindsTheFirstRepeatedTerm)
{
    EXPECT_EQ(first_cycle({"6", "6"}), std::make_pair(1u, 1u));
    EXPECT_EQ(first_cycle({"220", "284", "220"}), std::make_pair(2u, 2u));
    EXPECT_EQ(first_cycle({"562", "284", "220", "284"}), std::make_pair(3u, 2u));
    EXPECT_EQ(first_cycle({"10", "8", "7", "1"}), std::make_pair(0u, 0u));
    // Terms above 2^64 compare in full: equal low limbs are no repeat.
    EXPECT_EQ(first_cycle({"18446744073709551617", "36893488147419103233", "18446744073709551617"}),
              std::make_pair(2u, 2u));
    EXPECT_EQ(first_cycle({"18446744073709551617", "1"}), std::make_pair(0u, 0u));
}

TEST(CycleWatch, RemembersExactlyTheLastSixtyFourTerms)
{
    cycle_watch watch;
    for (std::uint32_t i = 0; i < cycle_watch_terms + 10; ++i) {
        tal t;
        tal_set_small(static_cast<limb>(1000 + i), t);
        watch.note(t, i);
    }
    const std::uint32_t next = cycle_watch_terms + 10;
    tal oldest_kept, forgotten;
    tal_set_small(1000 + 10, oldest_kept);
    tal_set_small(1000 + 9, forgotten);
    EXPECT_EQ(watch.closed_length(oldest_kept, next), cycle_watch_terms);
    EXPECT_EQ(watch.closed_length(forgotten, next), 0u);
}

TEST(CycleWatch, NamesTheCycle)
{
    EXPECT_EQ(cycle_line(1), "Cycle: perfect (length 1)");
    EXPECT_EQ(cycle_line(2), "Cycle: amicable (length 2)");
    EXPECT_EQ(cycle_line(28), "Cycle: sociable of length 28");
}

}  // namespace
