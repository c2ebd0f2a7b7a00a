#pragma once
// Where a new thread or process begins. The system puts it beside its
// maker, and where the maker goes on computing, the new one may wait there
// for the next balancing tick (up to milliseconds: longer than the work a
// parallel run hands out at its start). A maker that goes on computing
// names a processor for each new one instead, in turn among those the
// process may use, other than its own; once begun, the new one lets the
// system move it as any other (let_move).

#include <cstddef>
#include <vector>

#include <sched.h>
#include <sys/types.h>

namespace platform {

class processor_turns {
public:
    // The processors the calling thread may use, from the one after its
    // own on, its own last.
    processor_turns();
    // The same processors, from the one after the calling thread's on: for
    // a thread or process begun on one of them that makes helpers itself.
    processor_turns from_here() const;

    // How many processors there are in turn: those the process may use, or
    // 0 where they cannot be told.
    std::size_t count() const { return turns_.size(); }
    // The next processor in turn, or -1 where none can be named.
    int next();
    // Has a process just made (by fork, and not yet told anything) begin
    // on `processor` (from next(); -1: anywhere).
    static void begin_on(pid_t process, int processor);
    // In a thread or process begun on a named processor: from now on it
    // may move to any of these processors again.
    void let_move() const;

private:
#ifdef __linux__
    explicit processor_turns(const cpu_set_t& allowed);
    cpu_set_t allowed_;
#endif
    std::vector<int> turns_;
    std::size_t next_ = 0;
};

}  // namespace platform
