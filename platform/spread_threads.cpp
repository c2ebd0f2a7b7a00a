/*
 * Starts each work item on its own pthread, on Linux pinned at creation to the next processor from
 * turns_. The helper calls let_move() before the work, so the pin only decides where it begins.
 * join() empties the list, so a later join, as in the destructor, finds nothing to wait for.
 */
#include "platform/spread_threads.h"

#include <memory>
#include <utility>

namespace platform {

namespace {

// What a helper runs, and the processors it may move to once begun.
struct helper_start {
    std::function<void()> work;
    processor_turns turns;
};

void* run_helper(void* start)
{
    const std::unique_ptr<helper_start> s(static_cast<helper_start*>(start));
    s->turns.let_move();
    s->work();
    return nullptr;
}

}  // namespace

spread_threads::~spread_threads() { join(); }

bool spread_threads::start(std::function<void()> work)
{
    auto start = std::make_unique<helper_start>(helper_start{std::move(work), turns_});
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) return false;
#ifdef __linux__
    if (const int processor = turns_.next(); processor >= 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(processor, &one);
        ::pthread_attr_setaffinity_np(&attributes, sizeof one, &one);
    }
#endif
    pthread_t helper;
    const int failed = ::pthread_create(&helper, &attributes, run_helper, start.get());
    ::pthread_attr_destroy(&attributes);
    if (failed != 0) return false;
    // run_helper owns the block now; the failure returns above free it.
    start.release();
    helpers_.push_back(helper);
    return true;
}

void spread_threads::join()
{
    for (pthread_t helper : helpers_) ::pthread_join(helper, nullptr);
    helpers_.clear();
}

}  // namespace platform
