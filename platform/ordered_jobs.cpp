#include "platform/ordered_jobs.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_descriptor.h"
#include "platform/name_gate.h"
#include "platform/run_time_error.h"
#include "platform/text_file.h"

namespace platform {

namespace {

constexpr int screen_fd = 1;
constexpr int error_fd = 2;
// Jobs that wait for their turn hold their results (staged files, in part
// in memory) while the jobs before them go on; beyond this many the run
// begins no further job until one of them is done.
constexpr int most_waiting_jobs = 64;
constexpr std::size_t read_block = 65536;
// Batches per worker: enough that one long batch does not keep the others
// idle at the end, few enough that starting them costs little.
constexpr std::uintmax_t batches_per_worker = 3;
constexpr char turn_byte = 'G';
constexpr char waiting_byte = 'W';
// What a job says when it is done, followed by its exit code as one byte.
constexpr char done_byte = 'D';
constexpr int exit_code_mask = 0xFF;

// The streams of a job as the run reads them: its standard output and
// error, its side outputs, and its line to the gate.
enum stream { out_stream, err_stream, first_side_stream, control_stream = first_side_stream + 2, stream_count };

struct job_process {
    pid_t pid = -1;
    int fd[stream_count] = {-1, -1, -1, -1, -1};
    std::string held[control_stream];  // what arrived before the job's turn to be shown
    bool started = false;
    bool waiting = false;  // at the gate, not computing
    bool turn_given = false;
    bool reaped = false;
    bool done = false;  // said so, with its code: its name changes are made
    int code = 0;
    std::string said;  // what arrived on the control stream

    bool streams_open() const
    {
        return std::any_of(std::begin(fd), std::end(fd), [](int f) { return f >= 0; });
    }
    // Whether everything the job writes has arrived.
    bool output_closed() const
    {
        return std::all_of(std::begin(fd), std::begin(fd) + control_stream, [](int f) { return f < 0; });
    }
    // Whether the job is over for the run: done, or gone without saying so.
    bool finished() const { return output_closed() && (done || fd[control_stream] < 0); }
};

void make_pipe(int ends[2])
{
    if (::pipe(ends) != 0) system_error_exit(file_operation::create, "a pipe between jobs", errno);
}

class job_runner {
public:
    job_runner(const ordered_jobs& jobs, int workers)
        : jobs_(jobs), workers_(std::max(workers, 1)), processes_(jobs.count)
    {}

    int run();

private:
    void start(std::size_t job);
    [[noreturn]] void be_the_job(std::size_t job, int out, int err, const std::vector<int>& sides, int control);
    void give_turn(job_process& p);
    void pass_on(std::size_t job, int s, std::string_view bytes);
    void read_stream(std::size_t job, int s);
    void wait_for_events();
    void reap(job_process& p, bool wait);
    void leave_its_place(job_process& p);
    void stop_all();

    const ordered_jobs& jobs_;
    int workers_;
    std::vector<job_process> processes_;
    std::size_t head_ = 0;  // the job whose output is shown now
    int computing_ = 0;
    int waiting_ = 0;
};

void job_runner::start(std::size_t job)
{
    int ends[control_stream][2];
    for (int s = 0; s < control_stream; ++s) {
        ends[s][0] = ends[s][1] = -1;
        if (s < first_side_stream || s - first_side_stream < static_cast<int>(jobs_.side_outputs.size()))
            make_pipe(ends[s]);
    }
    int control[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, control) != 0)
        system_error_exit(file_operation::create, "a socket between jobs", errno);
    // What is buffered now would otherwise be written twice, once by the job.
    text_writer::flush_all_quietly();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) system_error_exit(file_operation::create, "a job process", errno);
    if (pid == 0) {
        for (auto& e : ends)
            if (e[0] >= 0) ::close(e[0]);
        ::close(control[0]);
        std::vector<int> sides;
        for (std::size_t k = 0; k < jobs_.side_outputs.size(); ++k)
            sides.push_back(ends[first_side_stream + static_cast<int>(k)][1]);
        be_the_job(job, ends[out_stream][1], ends[err_stream][1], sides, control[1]);
    }
    job_process& p = processes_[job];
    for (int s = 0; s < control_stream; ++s) {
        if (ends[s][1] >= 0) ::close(ends[s][1]);
        p.fd[s] = ends[s][0];
    }
    ::close(control[1]);
    p.pid = pid;
    p.fd[control_stream] = control[0];
    p.started = true;
    ++computing_;
}

[[noreturn]] void job_runner::be_the_job(std::size_t job, int out, int err, const std::vector<int>& sides, int control)
{
    // The run's ends of the other jobs' streams are not this job's: a job
    // holding them would keep the others from seeing the run end.
    for (job_process& other : processes_)
        for (int& f : other.fd)
            if (f >= 0) ::close(f);
    ::dup2(out, screen_fd);
    ::dup2(err, error_fd);
    ::close(out);
    ::close(err);
    remove_temporaries_when_terminated();
    close_name_gate(::dup(control));
    const int code = jobs_.run(job, sides);
    // Everything written first, so that the run can pass it on; then the
    // name changes in the job's turn; then the word that the job is done,
    // on which the run goes on to the next job without waiting for this
    // process to end.
    text_writer::screen().flush();
    std::fflush(nullptr);
    ::close(screen_fd);
    for (int side : sides) ::close(side);
    make_deferred_name_changes();
    std::fflush(nullptr);
    ::close(error_fd);
    const char done[] = {done_byte, static_cast<char>(code & exit_code_mask)};
    ::send(control, done, sizeof done, MSG_NOSIGNAL);
    ::_exit(code);
}

void job_runner::give_turn(job_process& p)
{
    if (p.turn_given || p.fd[control_stream] < 0) return;
    p.turn_given = true;
    // A job that has ended already reads it never; that is no fault.
    ::send(p.fd[control_stream], &turn_byte, 1, MSG_NOSIGNAL);
    if (p.waiting) {
        p.waiting = false;
        --waiting_;
        ++computing_;
    }
}

void job_runner::pass_on(std::size_t job, int s, std::string_view bytes)
{
    if (job != head_) {
        processes_[job].held[s].append(bytes);
        return;
    }
    if (s >= first_side_stream) {
        jobs_.side_outputs[static_cast<std::size_t>(s - first_side_stream)](bytes);
        return;
    }
    if (const int e = write_fully(s == out_stream ? screen_fd : error_fd, bytes.data(), bytes.size())) {
        stop_all();
        system_error_exit(file_operation::write, s == out_stream ? "standard output" : "standard error", e);
    }
}

void job_runner::read_stream(std::size_t job, int s)
{
    job_process& p = processes_[job];
    char block[read_block];
    ssize_t n;
    do n = ::read(p.fd[s], block, sizeof block);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
        ::close(p.fd[s]);
        p.fd[s] = -1;
        return;
    }
    if (s != control_stream) {
        pass_on(job, s, std::string_view(block, static_cast<std::size_t>(n)));
        return;
    }
    p.said.append(block, static_cast<std::size_t>(n));
    if (p.said.find(waiting_byte) != std::string::npos && !p.turn_given && !p.waiting) {
        p.waiting = true;
        --computing_;
        ++waiting_;
    }
    const std::size_t d = p.said.find(done_byte);
    if (!p.done && d != std::string::npos && d + 1 < p.said.size()) {
        p.done = true;
        p.code = static_cast<unsigned char>(p.said[d + 1]);
        leave_its_place(p);
    }
}

void job_runner::leave_its_place(job_process& p)
{
    if (p.waiting)
        --waiting_;
    else
        --computing_;
    p.waiting = false;
}

void job_runner::wait_for_events()
{
    std::vector<pollfd> polled;
    std::vector<std::pair<std::size_t, int>> owners;
    for (std::size_t j = 0; j < processes_.size(); ++j) {
        const job_process& p = processes_[j];
        for (int s = 0; s < stream_count; ++s) {
            if (p.fd[s] < 0) continue;
            polled.push_back(pollfd{p.fd[s], POLLIN, 0});
            owners.emplace_back(j, s);
        }
    }
    if (polled.empty()) return;
    if (::poll(polled.data(), polled.size(), -1) < 0) {
        if (errno == EINTR) return;
        stop_all();
        system_error_exit(file_operation::read, "the jobs' output", errno);
    }
    for (std::size_t k = 0; k < polled.size(); ++k)
        if (polled[k].revents != 0) read_stream(owners[k].first, owners[k].second);
}

void job_runner::reap(job_process& p, bool wait)
{
    int status = 0;
    pid_t got;
    do got = ::waitpid(p.pid, &status, wait ? 0 : WNOHANG);
    while (got < 0 && errno == EINTR);
    if (got != p.pid) return;
    p.reaped = true;
    if (p.done) return;
    // Gone without saying it was done: its exit code is the word.
    p.done = true;
    p.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    leave_its_place(p);
}

void job_runner::stop_all()
{
    for (job_process& p : processes_) {
        if (!p.started || p.reaped) continue;
        ::kill(p.pid, SIGTERM);
        for (int& f : p.fd)
            if (f >= 0) {
                ::close(f);
                f = -1;
            }
        int status = 0;
        while (::waitpid(p.pid, &status, 0) < 0 && errno == EINTR) {}
        p.reaped = true;
    }
}

int job_runner::run()
{
    std::vector<std::size_t> order = jobs_.start_order;
    if (order.size() != jobs_.count) {
        order.resize(jobs_.count);
        for (std::size_t i = 0; i < jobs_.count; ++i) order[i] = i;
    }
    std::size_t next = 0;
    int result = 0;
    while (head_ < jobs_.count) {
        // The head begins at once, whatever the start order says.
        if (!processes_[head_].started) start(head_);
        while (next < order.size() && computing_ < workers_ && waiting_ < most_waiting_jobs) {
            if (!processes_[order[next]].started) start(order[next]);
            ++next;
        }
        job_process& head = processes_[head_];
        give_turn(head);
        if (!head.finished()) wait_for_events();
        // Jobs that are gone give their places to new ones.
        for (job_process& p : processes_)
            if (p.started && !p.reaped && p.finished()) reap(p, !p.done);
        if (!head.finished() || !head.done) continue;
        if (jobs_.ends_run(head.code)) {
            stop_all();
            return head.code;
        }
        if (result == 0) result = head.code;
        if (++head_ < jobs_.count) {
            job_process& following = processes_[head_];
            for (int s = 0; s < control_stream; ++s) {
                const std::string held = std::move(following.held[s]);
                following.held[s].clear();
                if (!held.empty()) pass_on(head_, s, held);
            }
        }
    }
    return result;
}

}  // namespace

std::vector<job_batch> batches_by_work(const std::vector<std::uintmax_t>& work, int workers)
{
    std::uintmax_t total = 0;
    for (std::uintmax_t w : work) total += w;
    const std::uintmax_t parts = static_cast<std::uintmax_t>(std::max(workers, 1)) * batches_per_worker;
    const std::uintmax_t share = std::max<std::uintmax_t>(1, total / parts);
    // An item of half a share or more goes alone, so that no batch holds a
    // long item and a share of short ones besides; the others fill batches
    // up to a share.
    std::vector<job_batch> batches;
    bool open = false;
    for (std::size_t i = 0; i < work.size(); ++i) {
        const bool alone = work[i] >= share / 2;
        if (alone || !open || batches.back().work + work[i] > share) batches.push_back({i, i, 0});
        batches.back().end = i + 1;
        batches.back().work += work[i];
        open = !alone;
    }
    return batches;
}

std::vector<std::size_t> longest_first(const std::vector<job_batch>& batches)
{
    std::vector<std::size_t> order(batches.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return batches[a].work > batches[b].work; });
    return order;
}

int read_worker_count(std::string_view text)
{
    int n = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, n);
    if (text.empty() || text.front() == '-' || error != std::errc() || stop != end || n < 1 || n > most_workers)
        return 0;
    return n;
}

std::string worker_count_problem(std::string_view text)
{
    return "invalid number of jobs '" + std::string(text) + "' (1 to " + std::to_string(most_workers) + ")";
}

int run_ordered_jobs(const ordered_jobs& jobs, int workers)
{
    job_runner runner(jobs, workers);
    return runner.run();
}

}  // namespace platform
