#pragma once
// For tests of what a job of a parallel run does before and in its turn:
// runs `job` in a forked process made such a job (its name changes wait for
// the turn, platform/name_gate.h), gives it the turn once it waits for it,
// and reports whether it waited and its exit code (-1: it did not exit).

#include <functional>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/name_gate.h"

struct job_outcome {
    bool waited_for_turn = false;
    int exit_code = -1;
};

inline job_outcome run_as_job(const std::function<int()>& job)
{
    job_outcome outcome;
    constexpr char turn = 'G';
    int line[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, line) != 0) return outcome;
    const pid_t pid = ::fork();
    if (pid < 0) return outcome;
    if (pid == 0) {
        ::close(line[0]);
        platform::close_name_gate(line[1], turn);
        ::_exit(job());
    }
    ::close(line[1]);
    char said = 0;
    outcome.waited_for_turn = ::read(line[0], &said, 1) == 1;
    if (outcome.waited_for_turn) ::send(line[0], &turn, 1, MSG_NOSIGNAL);
    int status = 0;
    const bool ended = ::waitpid(pid, &status, 0) == pid;
    ::close(line[0]);
    if (ended && WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
    return outcome;
}
