#pragma once
// Short-lived helper threads that begin at once, each on a processor of its
// own (platform/processor_turns.h): one that began beside its maker, while
// the maker goes on computing, might wait there for longer than its whole
// work.

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include <pthread.h>

#include "platform/processor_turns.h"

namespace platform {

class spread_threads {
public:
    spread_threads() = default;
    // Helpers on the processors of `turns`.
    explicit spread_threads(processor_turns turns) : turns_(std::move(turns)) {}
    ~spread_threads();  // joins the helpers
    spread_threads(const spread_threads&) = delete;
    spread_threads& operator=(const spread_threads&) = delete;

    // Begins a helper on `work`; false where no thread can be had (the
    // caller does the work itself).
    bool start(std::function<void()> work);
    // Waits for every helper begun.
    void join();
    std::size_t size() const { return helpers_.size(); }

private:
    std::vector<pthread_t> helpers_;
    processor_turns turns_;
};

}  // namespace platform
