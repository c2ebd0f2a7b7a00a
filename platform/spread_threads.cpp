#include "platform/spread_threads.h"

#include <memory>
#include <utility>

namespace platform {

namespace {

// What a helper runs, and the processors it may move to once begun.
struct helper_start {
    std::function<void()> work;
#ifdef __linux__
    cpu_set_t allowed;
#endif
};

void* run_helper(void* start)
{
    const std::unique_ptr<helper_start> s(static_cast<helper_start*>(start));
#ifdef __linux__
    processor_turns::let_move(s->allowed);
#endif
    s->work();
    return nullptr;
}

}  // namespace

spread_threads::~spread_threads() { join(); }

bool spread_threads::start(std::function<void()> work)
{
    auto start = std::make_unique<helper_start>();
    start->work = std::move(work);
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) return false;
#ifdef __linux__
    start->allowed = turns_.allowed();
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
