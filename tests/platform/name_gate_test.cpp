// The gate of a job of a parallel run: name changes kept until the job's
// turn, made in order once it comes, and made at once from an item's end on
// when the turn came while the job computed.

#include "platform/name_gate.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

using namespace platform;

namespace {

constexpr char turn_byte = 'G';

// Runs `job` in a forked process that is a job of a parallel run whose
// line to the run is one end of a socket pair; `run_side` is the run's
// part, given the other end. Returns the job's exit code.
int as_a_job(const std::function<int()>& job, const std::function<void(int)>& run_side)
{
    int line[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, line) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(line[0]);
        close_name_gate(line[1], turn_byte);
        ::_exit(job());
    }
    ::close(line[1]);
    run_side(line[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(line[0]);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void give_turn(int fd) { ASSERT_EQ(::send(fd, &turn_byte, 1, MSG_NOSIGNAL), 1); }

// The job's findings as bits of its exit code.
enum finding { still_waiting = 1, kept_made_early = 2, kept_in_order = 4, later_change_at_once = 8 };

TEST(NameGate, ATurnThatCameDuringAnItemOpensTheGateAtTheItemsEnd)
{
    const int code = as_a_job(
        [] {
            std::string made;
            int found = 0;
            defer_name_change([&made] { made += 'a'; });
            defer_name_change([&made] { made += 'b'; });
            if (names_wait_their_turn()) found |= still_waiting;
            // The run gives the turn while the item computes: the byte waits.
            ::usleep(1000);
            end_of_item();
            if (made == "ab") found |= kept_made_early | kept_in_order;
            if (!defer_name_change([&made] { made += 'c'; }) && !names_wait_their_turn()) {
                made += 'c';
                found |= later_change_at_once;
            }
            return made == "abc" ? found : 0;
        },
        give_turn);
    EXPECT_EQ(code, still_waiting | kept_made_early | kept_in_order | later_change_at_once);
}

TEST(NameGate, WithoutTheTurnAnItemsEndKeepsTheChangesUntilTheJobEnds)
{
    int read_end[2];
    ASSERT_EQ(::pipe(read_end), 0);
    const int code = as_a_job(
        [&read_end] {
            ::close(read_end[0]);
            const int out = read_end[1];
            defer_name_change([out] { (void)!::write(out, "a", 1); });
            end_of_item();
            // Not made yet: the turn has not come.
            if (!names_wait_their_turn()) return 1;
            (void)!::write(out, "-", 1);
            defer_name_change([out] { (void)!::write(out, "b", 1); });
            end_of_item();
            // The job's end waits for the turn, then makes both.
            make_deferred_name_changes();
            return names_wait_their_turn() ? 2 : 0;
        },
        [&read_end](int fd) {
            ::close(read_end[1]);
            char first = 0;
            ASSERT_EQ(::read(read_end[0], &first, 1), 1);
            EXPECT_EQ(first, '-') << "a change was made before the job's turn";
            give_turn(fd);
            std::string rest;
            char c;
            while (::read(read_end[0], &c, 1) == 1) rest += c;
            EXPECT_EQ(rest, "ab");
        });
    ::close(read_end[0]);
    EXPECT_EQ(code, 0);
}

TEST(NameGate, ATurnThatCameForTheJobBeforeIsNoneForThisOne)
{
    // A job of a worker ends before the turn that the run gives it comes;
    // the byte arrives while the next job of the worker computes.
    const int code = as_a_job(
        [] {
            std::string made;
            defer_name_change([&made] { made += 'a'; });
            ::usleep(20000);
            end_of_item();
            const bool kept = made.empty() && names_wait_their_turn();
            make_deferred_name_changes();
            return kept && made == "a" ? 0 : 1;
        },
        [](int fd) {
            const char turn_before = static_cast<char>(turn_byte - 1);
            ASSERT_EQ(::send(fd, &turn_before, 1, MSG_NOSIGNAL), 1);
            char said = 0;
            ASSERT_EQ(::read(fd, &said, 1), 1);  // it waits for its turn
            give_turn(fd);
        });
    EXPECT_EQ(code, 0);
}

}  // namespace

// A worker of a run runs job after job in one process: each job's gate is
// its own, with none of the kept changes or claimed names of the one before,
// and the line of the job before is let go.
TEST(NameGate, EachJobOfAProcessBeginsWithAGateOfItsOwn)
{
    enum failure { claim_refused = 1, not_handed = 2, changes_of_others = 4, line_kept = 8 };
    const pid_t pid = ::fork();
    if (pid == 0) {
        int failed = 0;
        for (const char* name : {"a.elf", "b.elf"}) {
            int line[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM, 0, line) != 0) ::_exit(255);
            close_name_gate(line[1], turn_byte);
            if (!claim_new_name("x.000")) failed |= claim_refused;
            const kept_name_change told{kept_name_change::kind::backup, name, "x.000"};
            defer_name_change(told, [] {});
            std::string bytes;
            if (!hand_over_kept_changes(bytes)) failed |= not_handed;
            const auto changes = decode_name_changes(bytes);
            if (!changes || changes->size() != 1 || changes->front().from != name) failed |= changes_of_others;
            char said = 0;
            if (::read(line[0], &said, 1) != 0) failed |= line_kept;
            ::close(line[0]);
        }
        ::_exit(failed);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
