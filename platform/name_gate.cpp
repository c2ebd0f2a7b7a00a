#include "platform/name_gate.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <sys/socket.h>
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
    char turn = 0;         // the byte on it that is the job's turn
    bool waiting = false;  // a job before its turn
    std::vector<std::function<void()>> kept;
    // What each kept change is, in words, where it is told so.
    std::vector<std::optional<kept_name_change>> told;
    std::size_t finished = 0;  // the changes of the items finished
    std::set<std::string> claimed;
    bool hooked = false;  // the kept changes are made at the process's end
};

gate_state& gate()
{
    static auto* state = new gate_state;
    return *state;
}

// The job's turn has come (or the run has ended, which ends the job): the
// gate is open from now on.
void leave_the_gate(gate_state& g)
{
    if (g.fd >= 0) ::close(g.fd);
    g.fd = -1;
    g.waiting = false;
}

// The job's kept changes are made or handed over: none is left, and the
// gate is open.
void forget_kept_changes(gate_state& g)
{
    g.kept.clear();
    g.told.clear();
    g.finished = 0;
    leave_the_gate(g);
}

void pass_the_gate(gate_state& g, ssize_t got)
{
    if (got != 1) end_without_temporaries(turn_never_came);
    leave_the_gate(g);
}

// Reads the line up to the job's turn, passing over the turns that came for
// the job before on it after that one had ended; `wait`: until it comes,
// else as far as the line holds. Whether it came.
bool read_up_to_turn(gate_state& g, bool wait)
{
    for (;;) {
        char turn = 0;
        ssize_t n;
        do n = wait ? ::read(g.fd, &turn, 1) : ::recv(g.fd, &turn, 1, MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        if (!wait && n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        if (n == 1 && turn != g.turn) continue;
        pass_the_gate(g, n);
        return true;
    }
}

void wait_for_turn(gate_state& g)
{
    // The run counts a waiting job as not computing: its place goes to
    // another job meanwhile.
    const char waiting = waiting_byte;
    while (::write(g.fd, &waiting, 1) < 0 && errno == EINTR) {}
    read_up_to_turn(g, true);
}

// Whether the turn has come already, without waiting for it.
bool turn_has_come(gate_state& g) { return read_up_to_turn(g, false); }

}  // namespace

bool names_wait_their_turn() { return gate().waiting; }

bool defer_name_change(std::function<void()> change)
{
    gate_state& g = gate();
    if (!g.waiting) return false;
    g.kept.push_back(std::move(change));
    g.told.emplace_back();
    return true;
}

bool defer_name_change(kept_name_change change, std::function<void()> make)
{
    gate_state& g = gate();
    if (!g.waiting) return false;
    g.kept.push_back(std::move(make));
    g.told.emplace_back(std::move(change));
    return true;
}

bool claim_new_name(const std::string& name) { return gate().claimed.insert(name).second; }

// Makes the first `count` kept changes, once the turn has come.
void make_kept_changes(gate_state& g, std::size_t count)
{
    std::vector<std::function<void()>> kept = std::move(g.kept);
    g.kept.clear();
    g.told.clear();
    g.finished = 0;
    for (std::size_t i = 0; i < count; ++i) kept[i]();
}

// Waits for the turn and makes the first `count` kept changes.
void make_changes(gate_state& g, std::size_t count)
{
    if (!g.waiting) return;
    if (count == 0) {
        // Nothing to change: no need to wait.
        leave_the_gate(g);
        return;
    }
    wait_for_turn(g);
    make_kept_changes(g, count);
}

void end_of_item()
{
    gate_state& g = gate();
    g.finished = g.kept.size();
    // A job whose turn came while it computed makes its changes now and the
    // rest of them at once, as a run on one process does: no longer staged
    // files renamed at the end, nor a process left waiting.
    if (g.waiting && turn_has_come(g)) make_kept_changes(g, g.kept.size());
}

void make_deferred_name_changes()
{
    gate_state& g = gate();
    make_changes(g, g.kept.size());
}

bool hand_over_kept_changes(std::string& bytes)
{
    gate_state& g = gate();
    if (!g.waiting || g.kept.empty()) return false;
    std::vector<kept_name_change> changes;
    for (const std::optional<kept_name_change>& c : g.told) {
        if (!c) return false;
        changes.push_back(*c);
    }
    bytes = encode_name_changes(changes);
    forget_kept_changes(g);
    return true;
}

void close_name_gate(int fd, char turn)
{
    gate_state& g = gate();
    // A process that runs job after job (a worker of a run) begins each
    // with a gate of its own; the ends of the process are hooked once.
    const bool first = !g.hooked;
    forget_kept_changes(g);
    g.claimed.clear();
    g.fd = fd;
    g.turn = turn;
    g.waiting = true;
    if (!first) return;
    g.hooked = true;
    std::atexit([] { make_deferred_name_changes(); });
    run_at_error_exit(exit_step::finish_job, [] {
        gate_state& state = gate();
        make_changes(state, state.finished);
    });
}

}  // namespace platform
