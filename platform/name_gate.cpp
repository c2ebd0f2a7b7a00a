#include "platform/name_gate.h"

#include <cerrno>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include <unistd.h>

#include "platform/run_time_error.h"

namespace platform {

namespace {

// A job whose run ended before its turn came leaves quietly with this code;
// the run has reported why already.
constexpr int turn_never_came = 143;
// What a job says when it begins to wait (platform/ordered_jobs.cpp).
constexpr char waiting_byte = 'W';

// The job's side of the gate. Process-wide by nature: the name changes are
// asked for from deep inside the file operations of whatever the job does.
struct gate_state {
    int fd = -1;           // the job's line to the run; -1 outside a job
    bool waiting = false;  // a job before its turn
    std::vector<std::function<void()>> kept;
    std::size_t finished = 0;  // the changes of the items finished
    std::set<std::string> claimed;
};

gate_state& gate()
{
    static auto* state = new gate_state;
    return *state;
}

void wait_for_turn(gate_state& g)
{
    // The run counts a waiting job as not computing: its place goes to
    // another job meanwhile.
    const char waiting = waiting_byte;
    while (::write(g.fd, &waiting, 1) < 0 && errno == EINTR) {}
    char turn = 0;
    ssize_t n;
    do n = ::read(g.fd, &turn, 1);
    while (n < 0 && errno == EINTR);
    if (n != 1) end_without_temporaries(turn_never_came);
    ::close(g.fd);
    g.fd = -1;
    g.waiting = false;
}

}  // namespace

bool names_wait_their_turn() { return gate().waiting; }

bool defer_name_change(std::function<void()> change)
{
    gate_state& g = gate();
    if (!g.waiting) return false;
    g.kept.push_back(std::move(change));
    return true;
}

bool claim_new_name(const std::string& name) { return gate().claimed.insert(name).second; }

// Waits for the turn and makes the first `count` kept changes.
void make_changes(gate_state& g, std::size_t count)
{
    if (!g.waiting) return;
    if (count == 0) {
        // Nothing to change: no need to wait.
        g.waiting = false;
        return;
    }
    wait_for_turn(g);
    std::vector<std::function<void()>> kept = std::move(g.kept);
    g.kept.clear();
    for (std::size_t i = 0; i < count; ++i) kept[i]();
}

void end_of_item() { gate().finished = gate().kept.size(); }

void make_deferred_name_changes()
{
    gate_state& g = gate();
    make_changes(g, g.kept.size());
}

void close_name_gate(int fd)
{
    gate_state& g = gate();
    g.fd = fd;
    g.waiting = true;
    std::atexit([] { make_deferred_name_changes(); });
    call_before_error_exit([] {
        gate_state& state = gate();
        make_changes(state, state.finished);
    });
}

}  // namespace platform
