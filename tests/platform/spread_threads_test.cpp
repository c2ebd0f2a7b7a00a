#include "platform/spread_threads.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <sched.h>

#include "platform/processor_turns.h"

using namespace platform;

namespace {

// The turns go round every processor the thread may use, each once a round.
TEST(ProcessorTurns, EachAllowedProcessorOnceARound)
{
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    processor_turns turns;
    const int count = CPU_COUNT(&allowed);
    for (int round = 0; round < 2; ++round) {
        std::set<int> seen;
        for (int k = 0; k < count; ++k) {
            const int cpu = turns.next();
            ASSERT_TRUE(cpu >= 0 && CPU_ISSET(cpu, &allowed)) << cpu;
            seen.insert(cpu);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), count);
    }
}

// Every helper runs its work once, on a thread of its own, and may then run
// anywhere the process may.
TEST(SpreadThreads, EveryHelperRunsOnceAndMayMoveAnywhere)
{
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    constexpr int helpers = 20;
    std::atomic<int> ran{0}, widened{0}, elsewhere{0};
    const std::thread::id maker = std::this_thread::get_id();
    {
        spread_threads threads;
        for (int k = 0; k < helpers; ++k)
            ASSERT_TRUE(threads.start([&] {
                ++ran;
                if (std::this_thread::get_id() != maker) ++elsewhere;
                cpu_set_t mine;
                if (::sched_getaffinity(0, sizeof mine, &mine) == 0 && CPU_EQUAL(&mine, &allowed)) ++widened;
            }));
        EXPECT_EQ(threads.size(), static_cast<std::size_t>(helpers));
    }
    EXPECT_EQ(ran.load(), helpers);
    EXPECT_EQ(elsewhere.load(), helpers);
    EXPECT_EQ(widened.load(), helpers);
}

}  // namespace
