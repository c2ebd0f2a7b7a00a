#pragma once
// Independent jobs (the sequences of a run) on several processes at once,
// with everything the user sees in the order of a run on one process.
//
// The jobs run in worker processes forked from the run, once each, that run
// job after job as the run hands them out (no process per job to start),
// so that the library's process-wide state (the prime table, the channels,
// the limit) is every job's own as in a run on one process. What a job
// writes to standard output, to standard error and to its side output (the
// summary lines of seqstat.dat) goes into files that its worker keeps, and
// the run passes it on whole, job after job, in the jobs' order. A job
// computes into temporary files and changes names in the directory only in
// its turn, once every job before it has finished (platform/name_gate.h):
// the files come out as a run on one process leaves them. A job whose exit
// code ends the run (a failure) ends it as it would end a run on one
// process: the jobs before it are complete, the jobs after it are stopped
// before they have changed a name, their temporaries removed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Consecutive items of a run (sequences) taken together as one job: most
// items take a fraction of a millisecond, less than a process of their own
// costs.
struct job_batch {
    std::size_t first = 0;
    std::size_t end = 0;
    std::uintmax_t work = 0;
};

// How long an item of a batch may take (wall time) before the items
// after it go back to the run: many times a usual sequence's time in seqgrow
// and seqpack.
constexpr long long_item_microseconds = 2000;

struct ordered_jobs {
    // The jobs: `count` of one item each, run by `run`; or else `batches`,
    // consecutive items each (together every item, in order), run by
    // `run_items`.
    std::size_t count = 0;
    std::vector<job_batch> batches;
    // The order in which the jobs begin, a permutation of the jobs' numbers
    // (the longest first, so that no long job begins last); empty: in order.
    std::vector<std::size_t> start_order;
    // Or else the batches and their start order made by `plan` once the
    // workers are forked (at most one for each of `items`, the items of all
    // batches together): a plan that waits for something looked at in the
    // background (background_sizes, platform/file_sizes.h) waits while the
    // workers are forked.
    std::function<void(std::vector<job_batch>& batches, std::vector<std::size_t>& start_order)> plan;
    std::size_t items = 0;
    // Whether `plan` can be made without waiting: until it can, the run
    // forks workers meanwhile, then the rest as it needs them. Empty: at once.
    std::function<bool()> plan_ready;
    // Runs job i in its process and returns its exit code; its side outputs
    // go to the descriptors `side_fds`, one for each of side_outputs.
    std::function<int(std::size_t job, const std::vector<int>& side_fds)> run;
    // The same for the items of a batch, in order, as far as item_is_mine
    // says they are the job's.
    std::function<int(const job_batch& items, const std::vector<int>& side_fds)> run_items;
    // When an item is long (wall time, in microseconds); 0: the items
    // of a batch stay its own.
    long long_item = long_item_microseconds;
    // Whether a job's exit code ends the run.
    std::function<bool(int code)> ends_run;
    // Take the side outputs of the jobs (at most two), in the jobs' order.
    std::vector<std::function<void(std::string_view bytes)>> side_outputs;
    // Wraps each write of the jobs' output to the screen (standard output
    // or standard error), e.g. to take a progress line off it meanwhile;
    // empty: the output is written as it is.
    std::function<void(const std::function<void()>& write)> around_screen_output;
};

// In a job's process, before each item of its batch (`items`, as the job
// was given it), from the first on: whether `item` is still the job's. The
// items after one that has taken the run's long_item go back to the run
// at once, while it goes on, and the run runs them as a job of their own,
// next after this one in the order: a batch whose items take longer than
// foreseen does not keep the run waiting for it alone. So does the later
// half of the items left (never `item` itself) where the run asks for it:
// a worker is free with nothing else to begin.
bool item_is_mine(const job_batch& items, std::size_t item);

// Batches per worker: enough that one long batch does not keep the others
// idle at the end, also where an item's time is far from what its files
// foretell (a batch costs the run a few messages, no process and no file).
constexpr std::uintmax_t batches_per_worker = 10;

// Cuts items of the given likely work (any unit) into batches of about an
// equal share, `batches_per_worker` for each of `workers`; an item of more
// work than a share is a batch of its own.
std::vector<job_batch> batches_by_work(const std::vector<std::uintmax_t>& work, int workers,
                                       std::uintmax_t batches_per_worker = platform::batches_per_worker);

// The batches from the likeliest longest on, as a start order: no long one
// begins last and keeps the run waiting for it alone.
std::vector<std::size_t> longest_first(const std::vector<job_batch>& batches);

// Plans `jobs`, `items` items in all, by the likely work of each item as
// `work` gives it once ready (ready(), take(): e.g. background_sizes,
// platform/file_sizes.h): batches_by_work for `workers`, the longest first.
template <class likely_work>
void plan_by_work(ordered_jobs& jobs, std::size_t items, int workers, likely_work& work)
{
    jobs.items = items;
    jobs.plan_ready = [&work] { return work.ready(); };
    jobs.plan = [&work, workers](std::vector<job_batch>& batches, std::vector<std::size_t>& start_order) {
        batches = batches_by_work(work.take(), workers);
        start_order = longest_first(batches);
    };
}

// How many jobs that wait for their turn before they can go on may do so at
// once, beside the `workers` that compute.
int waiting_jobs_allowed(int workers);

// The most jobs a run may ask for at once.
constexpr int most_workers = 1024;

// Reads the number of -j / --jobs: a decimal number from 1 to most_workers;
// 0 when it is none.
int read_worker_count(std::string_view text);

// The usage problem of a -j / --jobs value that read_worker_count refuses.
std::string worker_count_problem(std::string_view text);

// Runs the jobs on up to `workers` processes at once. Returns the exit code
// of the job that ended the run, or else the first code other than 0 of the
// jobs in their order, or 0. Standard output must be flushed before.
int run_ordered_jobs(const ordered_jobs& jobs, int workers);

}  // namespace platform
