/*
 * Lists the processors a thread may use and hands them out in rotation. The maker passes next() to
 * begin_on() for a new process, and let_move() later restores the whole set. Outside Linux the
 * list stays empty and nothing is pinned.
 */
#include "platform/processor_turns.h"

#include <pthread.h>

namespace platform {

processor_turns::processor_turns()
{
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::pthread_getaffinity_np(::pthread_self(), sizeof allowed, &allowed) != 0) CPU_ZERO(&allowed);
    *this = processor_turns(allowed);
#endif
}

#ifdef __linux__
processor_turns::processor_turns(const cpu_set_t& allowed) : allowed_(allowed)
{
    const int here = ::sched_getcpu();
    // On processor 1 of 0 to 3 the turns are 2, 3, 0, 1. If the current one is unknown (-1), this
    // loop takes them all from 0.
    for (int cpu = here + 1; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed_)) turns_.push_back(cpu);
    for (int cpu = 0; cpu < here; ++cpu)
        if (CPU_ISSET(cpu, &allowed_)) turns_.push_back(cpu);
    // Its own last: a maker that hands out work waits for it, later.
    if (here >= 0 && here < CPU_SETSIZE && CPU_ISSET(here, &allowed_)) turns_.push_back(here);
}
#endif

processor_turns processor_turns::from_here() const
{
#ifdef __linux__
    // Uses the saved set, since a thread still pinned by begin_on() would be told of one processor
    // only.
    return processor_turns(allowed_);
#else
    return processor_turns();
#endif
}

int processor_turns::next() { return turns_.empty() ? -1 : turns_[next_++ % turns_.size()]; }

void processor_turns::begin_on(pid_t process, int processor)
{
#ifdef __linux__
    if (processor < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    // A process that cannot be placed begins where the system puts it.
    ::sched_setaffinity(process, sizeof one, &one);
#else
    (void)process;
    (void)processor;
#endif
}

void processor_turns::let_move() const
{
#ifdef __linux__
    if (turns_.empty()) return;
    ::pthread_setaffinity_np(::pthread_self(), sizeof allowed_, &allowed_);
#endif
}

}  // namespace platform
