// Jobs on several processes whose file replacements wait for their turn:
// a job that finishes before its turn hands its replacements to the run and
// ends (no process waits for the turn: its worker goes on to the next job),
// the files come out in the jobs' order, and a job that ends the run, also
// one run by a worker after others, leaves the files after it untouched and
// no temporary behind.

#include "platform/ordered_jobs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "platform/created_file.h"
#include "platform/file_descriptor.h"
#include "platform/file_system.h"
#include "platform/name_gate.h"
#include "platform/owned_descriptor.h"
#include "platform/run_time_error.h"
#include "tests/platform/scratch_directory.h"

using namespace platform;

namespace {

constexpr int failing_code = 5;
// How long the slow job waits at most for the others to end.
constexpr auto patience = std::chrono::seconds(10);
constexpr auto look_again = std::chrono::milliseconds(2);

// `stem` followed by the job's number.
std::string numbered(const char* stem, std::size_t job)
{
    std::string name = stem;
    name += std::to_string(job);
    return name;
}
std::string file_name(const scratch_directory& dir, std::size_t job) { return dir.path(numbered("f", job)); }
std::string pid_name(const scratch_directory& dir, std::size_t job) { return dir.path(numbered("pid", job)); }
std::string new_text(std::size_t job) { return numbered("new ", job) + '\n'; }
// The line an item writes to its side output, and those of items 0 to
// count - 1 together.
std::string item_line(std::size_t item) { return numbered("item ", item) + '\n'; }
std::string item_lines(std::size_t count)
{
    std::string lines;
    for (std::size_t i = 0; i < count; ++i) lines += item_line(i);
    return lines;
}

// Replaces the job's file with new contents, the way the programs replace
// an existing output: a temporary renamed over it.
void replace_own_file(const scratch_directory& dir, std::size_t job)
{
    const std::string target = file_name(dir, job);
    created_file temporary = create_temporary_beside(target, temporary_use::written_at_once);
    const std::string text = new_text(job);
    if (write_fully(temporary.fd.get(), text.data(), text.size()) != 0) ::_exit(1);
    temporary.fd.close_quietly();
    replace_file(temporary.path, target, replacement_contents::regenerable);
}

// The pid the job wrote; 0 while there is none.
long pid_of(const scratch_directory& dir, std::size_t job)
{
    std::ifstream pid_file(pid_name(dir, job));
    long pid = 0;
    if (!(pid_file >> pid)) return 0;
    return pid;
}

// Whether the job is over: the process that ran it has ended (gone, or a
// zombie that the run has not reaped yet), or has gone on to a later job
// (before `count`: a worker of the run runs job after job).
bool has_ended(const scratch_directory& dir, std::size_t job, std::size_t count)
{
    const long pid = pid_of(dir, job);
    if (pid == 0) return false;
    for (std::size_t later = job + 1; later < count; ++later)
        if (pid_of(dir, later) == pid) return true;
    std::ifstream stat(numbered("/proc/", static_cast<std::size_t>(pid)) + "/stat");
    std::string pid_field, command, state;
    if (!(stat >> pid_field >> command >> state)) return true;
    return state == "Z" || state == "X";
}

// Waits until the job has begun (its pid is written); false after
// `patience`.
bool has_begun(const scratch_directory& dir, std::size_t job)
{
    const auto give_up = std::chrono::steady_clock::now() + patience;
    while (pid_of(dir, job) == 0) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(look_again);
    }
    return true;
}

// Waits until the jobs in [first, end) of `count` have ended; false after
// `patience`.
bool others_end(const scratch_directory& dir, std::size_t first, std::size_t end, std::size_t count)
{
    const auto give_up = std::chrono::steady_clock::now() + patience;
    for (std::size_t j = first; j < end; ++j)
        while (!has_ended(dir, j, count)) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            std::this_thread::sleep_for(look_again);
        }
    return true;
}

// How many processes ran the jobs in [first, end).
std::size_t processes_of(const scratch_directory& dir, std::size_t first, std::size_t end)
{
    std::set<long> pids;
    for (std::size_t j = first; j < end; ++j) pids.insert(pid_of(dir, j));
    return pids.size();
}

// Files f0 .. f<count-1> with old contents.
void old_files(const scratch_directory& dir, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) dir.write(numbered("f", j), "old\n");
}

bool has_temporaries(const scratch_directory& dir)
{
    for (const std::string& name : dir.entries())
        if (name.find(".tmp") != std::string::npos) return true;
    return false;
}

TEST(OrderedJobs, JobsThatFinishBeforeTheirTurnEndAndTheRunMakesTheirReplacements)
{
    scratch_directory dir;
    constexpr std::size_t count = 12;
    old_files(dir, count);
    ordered_jobs jobs;
    jobs.count = count;
    // Two workers: the one that is not held by the first job runs all the
    // others, one after another, each of them before its turn.
    jobs.run = [&dir](std::size_t job, const std::vector<int>&) {
        if (job == 0) {
            // The first job is the slow one: the others finish long before
            // their turn, and none of them may wait for it alive.
            const bool ended = others_end(dir, 1, count - 1, count);
            replace_own_file(dir, job);
            return ended ? 0 : 1;
        }
        dir.write(numbered("pid", job), std::to_string(::getpid()));
        replace_own_file(dir, job);
        // Not replaced before the turn.
        return dir.read(numbered("f", job)) == "old\n" ? 0 : 2;
    };
    jobs.ends_run = [](int code) { return code != 0; };
    EXPECT_EQ(run_ordered_jobs(jobs, 2), 0);
    for (std::size_t j = 0; j < count; ++j) EXPECT_EQ(dir.read(numbered("f", j)), new_text(j)) << j;
    EXPECT_FALSE(has_temporaries(dir));
    EXPECT_EQ(processes_of(dir, 1, count), 1U);
}

TEST(OrderedJobs, AJobThatEndsTheRunLeavesTheHandedReplacementsAfterItUnmade)
{
    scratch_directory dir;
    constexpr std::size_t count = 10, failing = 4;
    old_files(dir, count);
    ordered_jobs jobs;
    jobs.count = count;
    jobs.run = [&dir](std::size_t job, const std::vector<int>&) {
        if (job != failing) dir.write(numbered("pid", job), std::to_string(::getpid()));
        replace_own_file(dir, job);
        // The jobs after the failing one (but the last, run on the other
        // worker meanwhile) have handed their replacements over and ended
        // when it fails.
        if (job == failing) return others_end(dir, failing + 1, count - 1, count) ? failing_code : 1;
        return 0;
    };
    jobs.ends_run = [](int code) { return code != 0; };
    EXPECT_EQ(run_ordered_jobs(jobs, 2), failing_code);
    for (std::size_t j = 0; j < count; ++j)
        EXPECT_EQ(dir.read(numbered("f", j)), j <= failing ? new_text(j) : "old\n") << j;
    EXPECT_FALSE(has_temporaries(dir));
}

TEST(OrderedJobs, SideOutputsComeInTheJobsOrderUpToTheJobThatEndsTheRun)
{
    constexpr std::size_t count = 30, failing = 20, lines_per_job = 3;
    ordered_jobs jobs;
    jobs.count = count;
    // The later jobs first, so that they finish before the earlier ones.
    for (std::size_t j = count; j-- > 0;) jobs.start_order.push_back(j);
    jobs.run = [](std::size_t job, const std::vector<int>& sides) {
        for (std::size_t line = 0; line < lines_per_job; ++line) {
            const std::string text = numbered("job ", job) + numbered(" line ", line) + '\n';
            if (write_fully(sides[0], text.data(), text.size()) != 0) return 1;
        }
        return job == failing ? failing_code : 0;
    };
    jobs.ends_run = [](int code) { return code != 0; };
    std::string side;
    jobs.side_outputs.emplace_back([&side](std::string_view bytes) { side.append(bytes); });
    EXPECT_EQ(run_ordered_jobs(jobs, 4), failing_code);
    std::string expected;
    for (std::size_t j = 0; j <= failing; ++j)
        for (std::size_t line = 0; line < lines_per_job; ++line)
            expected += numbered("job ", j) + numbered(" line ", line) + '\n';
    EXPECT_EQ(side, expected);
}

TEST(OrderedJobs, APlanMadeWhileTheWorkersAreForkedRunsAsMade)
{
    // The plan is not ready for the first two looks: two workers are forked
    // meanwhile, and no more than there are items.
    constexpr std::size_t items = 7;
    constexpr int not_ready_looks = 2;
    int looks = 0;
    ordered_jobs jobs;
    jobs.items = items;
    jobs.plan_ready = [&looks] { return ++looks > not_ready_looks; };
    jobs.plan = [](std::vector<job_batch>& batches, std::vector<std::size_t>& start_order) {
        batches = {{0, 2, 2}, {2, 3, 1}, {3, items, 4}};
        start_order = {2, 0, 1};
    };
    jobs.run_items = [](const job_batch& batch, const std::vector<int>& sides) {
        for (std::size_t i = batch.first; item_is_mine(batch, i); ++i) {
            const std::string line = item_line(i);
            if (write_fully(sides[0], line.data(), line.size()) != 0) return 1;
        }
        return 0;
    };
    jobs.ends_run = [](int code) { return code != 0; };
    std::string side;
    jobs.side_outputs.emplace_back([&side](std::string_view bytes) { side.append(bytes); });
    EXPECT_EQ(run_ordered_jobs(jobs, 4), 0);
    EXPECT_EQ(side, item_lines(items));
    EXPECT_EQ(looks, not_ready_looks + 1);
}

TEST(OrderedJobs, AHeadThatHasNotBegunWaitsForAWorkerWhileEveryWorkerComputes)
{
    // Job 1 ends while job 0 runs, and the worker it frees takes job 3 by
    // the start order; once job 0 ends, its worker takes job 4. The head
    // is then job 2, not begun while jobs 3 and 4 keep both workers busy:
    // it begins on one of them once it is free, rather than on a third
    // process forked beside them.
    scratch_directory dir;
    constexpr std::size_t count = 5;
    static constexpr auto busy = std::chrono::milliseconds(150);
    ordered_jobs jobs;
    for (std::size_t j = 0; j < count; ++j) jobs.batches.push_back({j, j + 1, 1});
    jobs.start_order = {0, 1, 3, 4, 2};
    jobs.long_item = 0;
    jobs.run_items = [&dir](const job_batch& items, const std::vector<int>&) {
        const std::size_t job = items.first;
        dir.write(numbered("pid", job), std::to_string(::getpid()));
        if (job == 0 && !others_end(dir, 1, 2, count)) return 1;
        if (job == 3 || job == 4) std::this_thread::sleep_for(busy);
        return 0;
    };
    jobs.ends_run = [](int code) { return code != 0; };
    EXPECT_EQ(run_ordered_jobs(jobs, 2), 0);
    EXPECT_EQ(processes_of(dir, 0, count), 2U);
}

TEST(OrderedJobs, AJobOfferedWhileAnotherWaitsForItsTurnBeginsInItsPlace)
{
    // Six workers begin jobs 0 and 7 to 3 by the start order; jobs 2 and 1
    // are offered, for the first worker done to take. Job 7 waits for its
    // turn, and the others run until job 1 has begun: job 1 goes back to
    // the run and begins on another process in the place of job 7, rather
    // than once a worker is done.
    scratch_directory dir;
    constexpr std::size_t count = 8, waiting = 7;
    constexpr int workers = 6;
    ordered_jobs jobs;
    for (std::size_t j = 0; j < count; ++j) jobs.batches.push_back({j, j + 1, 1});
    jobs.start_order = {0, 7, 6, 5, 4, 3, 2, 1};
    jobs.long_item = 0;
    jobs.run_items = [&dir](const job_batch& items, const std::vector<int>& sides) {
        const std::size_t job = items.first;
        dir.write(numbered("pid", job), std::to_string(::getpid()));
        if (job == waiting) {
            // A change told in no words: the job itself waits for its turn.
            defer_name_change([] {});
            make_deferred_name_changes();
        } else if (job != 1 && job != 2 && !has_begun(dir, 1)) {
            return 1;
        }
        const std::string line = item_line(job);
        return write_fully(sides[0], line.data(), line.size()) == 0 ? 0 : 1;
    };
    jobs.ends_run = [](int code) { return code != 0; };
    std::string side;
    jobs.side_outputs.emplace_back([&side](std::string_view bytes) { side.append(bytes); });
    EXPECT_EQ(run_ordered_jobs(jobs, workers), 0);
    EXPECT_EQ(side, item_lines(count));
}

TEST(OrderedJobs, AJobOfferedGoesToTheFirstWorkerDone)
{
    // Job 2 is offered while jobs 0 and 1 run, and job 0 runs until job 1's
    // worker has gone on to another job: the worker of job 1, done first,
    // takes job 2.
    scratch_directory dir;
    constexpr std::size_t count = 3;
    ordered_jobs jobs;
    for (std::size_t j = 0; j < count; ++j) jobs.batches.push_back({j, j + 1, 1});
    jobs.long_item = 0;
    jobs.run_items = [&dir](const job_batch& items, const std::vector<int>&) {
        const std::size_t job = items.first;
        dir.write(numbered("pid", job), std::to_string(::getpid()));
        return job == 0 && !others_end(dir, 1, 2, count) ? 1 : 0;
    };
    jobs.ends_run = [](int code) { return code != 0; };
    EXPECT_EQ(run_ordered_jobs(jobs, 2), 0);
    EXPECT_EQ(pid_of(dir, 2), pid_of(dir, 1));
}

TEST(OrderedJobs, AWorkersOutputFilesBeginAgainOnceThePassedOnOutputFillsThem)
{
    // One worker, whose jobs write more together than its files hold
    // before they begin again: every byte still comes out once, in order.
    constexpr std::size_t count = 8, bytes_per_job = 100 * 1024;
    ordered_jobs jobs;
    jobs.count = count;
    jobs.run = [](std::size_t job, const std::vector<int>& sides) {
        const std::string text(bytes_per_job, static_cast<char>('a' + job));
        return write_fully(sides[0], text.data(), text.size()) == 0 ? 0 : 1;
    };
    jobs.ends_run = [](int code) { return code != 0; };
    std::string side;
    jobs.side_outputs.emplace_back([&side](std::string_view bytes) { side.append(bytes); });
    EXPECT_EQ(run_ordered_jobs(jobs, 1), 0);
    std::string expected;
    for (std::size_t j = 0; j < count; ++j) expected += std::string(bytes_per_job, static_cast<char>('a' + j));
    EXPECT_TRUE(side == expected) << side.size() << " bytes";
}

TEST(OrderedJobs, WhatAJobWroteBeforeItsProcessEndedWithoutAWordComesOut)
{
    // Job 1 writes a line and its process ends at once, without the word
    // that it is done: its exit code ends the run, after its line.
    constexpr std::size_t count = 3, ending = 1;
    ordered_jobs jobs;
    jobs.count = count;
    jobs.run = [](std::size_t job, const std::vector<int>& sides) {
        const std::string line = numbered("job ", job) + '\n';
        if (write_fully(sides[0], line.data(), line.size()) != 0) return 1;
        if (job == ending) ::_exit(failing_code);
        return 0;
    };
    jobs.ends_run = [](int code) { return code != 0; };
    std::string side;
    jobs.side_outputs.emplace_back([&side](std::string_view bytes) { side.append(bytes); });
    EXPECT_EQ(run_ordered_jobs(jobs, 2), failing_code);
    EXPECT_EQ(side, "job 0\njob 1\n");
}

TEST(OrderedJobs, AJobThatFailsLeavesTheReplacementsHandedToTheRunBeforeIt)
{
    scratch_directory dir;
    constexpr std::size_t count = 3, failing = 2;
    constexpr int error_code = 100;
    old_files(dir, count);
    ordered_jobs jobs;
    jobs.count = count;
    // Job 1 hands its replacement to the run before job 2 begins (two
    // workers); job 2 then fails through the error exit, which removes its
    // temporaries, and the slow first job ends after it.
    jobs.run = [&dir](std::size_t job, const std::vector<int>&) {
        if (job == 0) {
            const bool ended = others_end(dir, failing, count, count);
            replace_own_file(dir, job);
            return ended ? 0 : 1;
        }
        dir.write(numbered("pid", job), std::to_string(::getpid()));
        if (job == failing) run_time_error(error_code, file_name(dir, job), "failed on purpose");
        replace_own_file(dir, job);
        return 0;
    };
    jobs.ends_run = [](int code) { return code != 0; };
    EXPECT_EQ(run_ordered_jobs(jobs, 2), error_code);
    for (std::size_t j = 0; j < count; ++j)
        EXPECT_EQ(dir.read(numbered("f", j)), j < failing ? new_text(j) : "old\n") << j;
    EXPECT_FALSE(has_temporaries(dir));
    // The failing job ran on the worker that ran job 1 before it.
    EXPECT_EQ(dir.read("pid1"), dir.read(numbered("pid", failing)));
}

// Batches whose items take longer than foreseen hand the rest of them back
// to the run: items 0 .. 9 in one batch, 10 .. 19 in another, on two
// workers. Each item writes the pid of its process and replaces its file;
// each job leaves a file "begun<its first item>".
constexpr std::size_t batch_items = 10, batched_items = 2 * batch_items;

ordered_jobs two_batches(const scratch_directory& dir, const std::function<int(std::size_t item)>& item)
{
    ordered_jobs jobs;
    jobs.batches = {{0, batch_items, 1}, {batch_items, batched_items, 1}};
    jobs.run_items = [&dir, item](const job_batch& items, const std::vector<int>& sides) {
        dir.write(numbered("begun", items.first), "");
        for (std::size_t i = items.first; item_is_mine(items, i); ++i) {
            const std::string line = item_line(i);
            if (!sides.empty() && write_fully(sides[0], line.data(), line.size()) != 0) return 1;
            if (const int code = item(i)) return code;
            end_of_item();
        }
        return 0;
    };
    jobs.ends_run = [](int code) { return code != 0; };
    return jobs;
}

// Records the item's pid and replaces its file.
void do_item(const scratch_directory& dir, std::size_t item)
{
    dir.write(numbered("pid", item), std::to_string(::getpid()));
    replace_own_file(dir, item);
}

// Keeps the processor busy (a long item) until the item's
// pid file exists; false after `patience`.
bool busy_until_begun(const scratch_directory& dir, std::size_t item)
{
    const auto give_up = std::chrono::steady_clock::now() + patience;
    while (!std::ifstream(pid_name(dir, item)))
        if (std::chrono::steady_clock::now() > give_up) return false;
    return true;
}

// The run's processors, for a test, as many as it asks for (the first it
// may use) as long as the object lives; none where there are not so many.
class processors_for_the_run {
public:
    explicit processors_for_the_run(int count)
    {
        if (::sched_getaffinity(0, sizeof before_, &before_) != 0 || CPU_COUNT(&before_) < count) return;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
            if (CPU_ISSET(cpu, &before_)) {
                CPU_SET(cpu, &some);
                ++taken;
            }
        held_ = ::sched_setaffinity(0, sizeof some, &some) == 0;
    }
    ~processors_for_the_run()
    {
        if (held_) ::sched_setaffinity(0, sizeof before_, &before_);
    }
    processors_for_the_run(const processors_for_the_run&) = delete;
    processors_for_the_run& operator=(const processors_for_the_run&) = delete;
    bool held() const { return held_; }

private:
    cpu_set_t before_{};
    bool held_ = false;
};

TEST(OrderedJobs, AWorkerWithNothingLeftToBeginTakesTheLaterHalfOfABatch)
{
    // Batch 0 ends at once. Its worker, free with nothing else to begin,
    // asks batch 1 (whose items are not long) for the rest of its items,
    // and runs the later half of those left.
    static constexpr auto item_time = std::chrono::milliseconds(5);
    constexpr long no_long_items = 10 * 1000 * 1000;
    scratch_directory dir;
    ordered_jobs jobs = two_batches(dir, [&dir](std::size_t item) {
        dir.write(numbered("pid", item), std::to_string(::getpid()));
        if (item >= batch_items) std::this_thread::sleep_for(item_time);
        return 0;
    });
    jobs.long_item = no_long_items;
    std::string side;
    jobs.side_outputs.emplace_back([&side](std::string_view bytes) { side.append(bytes); });
    EXPECT_EQ(run_ordered_jobs(jobs, 2), 0);
    EXPECT_EQ(side, item_lines(batched_items));
    EXPECT_NE(pid_of(dir, batched_items - 1), pid_of(dir, batch_items));
}

TEST(OrderedJobs, TheItemsAfterALongOneGoOnInAJobOfTheirOwnInTheirOrder)
{
    scratch_directory dir;
    old_files(dir, batched_items);
    // Item 0 is long: it ends only once item 1 has begun elsewhere.
    ordered_jobs jobs = two_batches(dir, [&dir](std::size_t item) {
        if (item == 0 && !busy_until_begun(dir, 1)) return 1;
        do_item(dir, item);
        return 0;
    });
    std::string side;
    jobs.side_outputs.emplace_back([&side](std::string_view bytes) { side.append(bytes); });
    EXPECT_EQ(run_ordered_jobs(jobs, 2), 0);
    EXPECT_EQ(side, item_lines(batched_items));
    for (std::size_t i = 0; i < batched_items; ++i) EXPECT_EQ(dir.read(numbered("f", i)), new_text(i)) << i;
    EXPECT_NE(dir.read("pid0"), dir.read("pid1"));
    EXPECT_FALSE(has_temporaries(dir));
}

// do_item, and notes in the file "ran" that the item has run.
int do_item_and_note_it(const scratch_directory& dir, std::size_t item)
{
    do_item(dir, item);
    const std::string line = std::to_string(item) + '\n';
    const owned_descriptor ran(::open(dir.path("ran").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644));
    return write_fully(ran.get(), line.data(), line.size()) == 0 ? 0 : 1;
}

// Every item of two_batches ran once (do_item_and_note_it) and replaced its
// file, and the rest of the first batch ran as a job of its own.
void expect_each_item_done_once(const scratch_directory& dir)
{
    std::string ran = dir.read("ran"), expected;
    for (std::size_t i = 0; i < batched_items; ++i) {
        EXPECT_EQ(dir.read(numbered("f", i)), new_text(i)) << i;
        EXPECT_NE(ran.find(std::to_string(i) + '\n'), std::string::npos) << i;
        expected += std::to_string(i) + '\n';
    }
    EXPECT_EQ(ran.size(), expected.size()) << ran;
    EXPECT_TRUE(std::ifstream(dir.path("begun1")).good());
}

TEST(OrderedJobs, ARestHandedBackWhileNoWorkerIsFreeBeginsAtOnceAndRunsOnce)
{
    // Three processors or more.
    const processors_for_the_run three(3);
    if (!three.held()) GTEST_SKIP() << "fewer than three processors";
    scratch_directory dir;
    old_files(dir, batched_items);
    // Item 0 is long, and the first item of the other batch holds the other
    // worker: both end only once the rest of the first batch has begun,
    // beside them on a processor of its own.
    ordered_jobs jobs = two_batches(dir, [&dir](std::size_t item) {
        if ((item == 0 || item == batch_items) && !busy_until_begun(dir, 1)) return 1;
        return do_item_and_note_it(dir, item);
    });
    EXPECT_EQ(run_ordered_jobs(jobs, 2), 0);
    expect_each_item_done_once(dir);
    EXPECT_NE(dir.read("pid1"), dir.read("pid0"));
    EXPECT_NE(dir.read("pid1"), dir.read(numbered("pid", batch_items)));
    EXPECT_FALSE(has_temporaries(dir));
}

TEST(OrderedJobs, ARestHandedBackWhileEveryProcessorComputesGoesToTheFirstWorkerDone)
{
    // Two processors. Item 0 is long and ends only once the rest of its
    // batch has begun; the other batch keeps the other worker busy
    // meanwhile, with items that are not long. The rest runs once, on that
    // worker once it is done, rather than on a third process beside the
    // two.
    static constexpr auto item_time = std::chrono::milliseconds(1);
    const processors_for_the_run two(2);
    if (!two.held()) GTEST_SKIP() << "fewer than two processors";
    scratch_directory dir;
    old_files(dir, batched_items);
    ordered_jobs jobs = two_batches(dir, [&dir](std::size_t item) {
        if (item == 0 && !busy_until_begun(dir, 1)) return 1;
        if (item >= batch_items) std::this_thread::sleep_for(item_time);
        return do_item_and_note_it(dir, item);
    });
    EXPECT_EQ(run_ordered_jobs(jobs, 2), 0);
    expect_each_item_done_once(dir);
    EXPECT_NE(dir.read("pid1"), dir.read("pid0"));
    EXPECT_EQ(processes_of(dir, 0, batched_items), 2U);
    EXPECT_FALSE(has_temporaries(dir));
}

TEST(OrderedJobs, AFailureInAHandedBackPartLeavesTheItemsAfterItUnchanged)
{
    scratch_directory dir;
    old_files(dir, batched_items);
    constexpr std::size_t failing = 5;
    ordered_jobs jobs = two_batches(dir, [&dir](std::size_t item) {
        if (item == 0 && !busy_until_begun(dir, 1)) return 1;
        if (item == failing) return failing_code;
        do_item(dir, item);
        return 0;
    });
    EXPECT_EQ(run_ordered_jobs(jobs, 2), failing_code);
    for (std::size_t i = 0; i < batched_items; ++i)
        EXPECT_EQ(dir.read(numbered("f", i)), i < failing ? new_text(i) : "old\n") << i;
    EXPECT_NE(dir.read("pid0"), dir.read("pid1"));
    EXPECT_FALSE(has_temporaries(dir));
}

TEST(OrderedJobs, AFailureBeforeTheHandedBackPartLeavesItUnchanged)
{
    scratch_directory dir;
    old_files(dir, batched_items);
    // The long item fails once the items after it have run elsewhere.
    ordered_jobs jobs = two_batches(dir, [&dir](std::size_t item) {
        if (item == 0) return busy_until_begun(dir, batch_items - 1) ? failing_code : 1;
        do_item(dir, item);
        return 0;
    });
    EXPECT_EQ(run_ordered_jobs(jobs, 2), failing_code);
    for (std::size_t i = 0; i < batched_items; ++i) EXPECT_EQ(dir.read(numbered("f", i)), "old\n") << i;
    EXPECT_FALSE(has_temporaries(dir));
}

}  // namespace
