#include "platform/ordered_jobs.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_descriptor.h"
#include "platform/file_system.h"
#include "platform/kept_name_change.h"
#include "platform/name_gate.h"
#include "platform/processor_turns.h"
#include "platform/run_time_error.h"
#include "platform/shared_memory.h"
#include "platform/temporary_files.h"
#include "platform/text_file.h"

namespace platform {

namespace {

constexpr int screen_fd = 1;
constexpr int error_fd = 2;
// A job that finishes before its turn hands its name changes to the run and
// ends; one that must wait for its turn before it goes on (to create a file
// under its real name) stays alive meanwhile. A few of those let the run go
// on past a job that takes longer than the others; beyond that the run
// begins no further job until one of them is done, so that the processes of
// a run stay about one per worker: one more waiting job for each this many
// workers.
constexpr int workers_per_waiting_job = 6;
constexpr std::size_t read_block = 65536;
// The longest record a job sends on its worker's line: well within what the
// line holds, and within what the run reads at a time.
constexpr std::size_t record_bytes = 16384;
// A worker's output files begin again from nothing before its next job once
// the run has passed all of them on and they hold this much.
constexpr off_t output_rewind_bytes = off_t{1} << 18;
constexpr char waiting_byte = 'W';
// What a job says when it hands the rest of its batch back to the run,
// followed by the number of the first item it leaves in item_number_bytes
// bytes (least significant first).
constexpr char rest_handed_byte = 'R';
constexpr std::size_t item_number_bytes = 8;
constexpr long microseconds_per_second = 1000000;
// What a job says when it is done, followed by its exit code as one byte,
// which job offered its worker has taken (one byte, a next_job, and the
// offer's place in offer_place_bytes bytes), and where its output ends in
// each of its worker's output files, in file_end_bytes bytes each (least
// significant first).
constexpr char done_byte = 'D';
constexpr std::size_t file_end_bytes = 8;
constexpr std::size_t offer_place_bytes = 4;
constexpr int exit_code_mask = 0xFF;
// What a job says when it hands its kept name changes to the run, followed
// by their length in handed_length_bytes bytes (least significant first)
// and the changes (platform/kept_name_change.h).
constexpr char handed_byte = 'K';
constexpr std::size_t handed_length_bytes = 4;
constexpr unsigned bits_per_byte = 8;
constexpr unsigned byte_mask = 0xFF;
// The exit code of a job whose words the run cannot read: it ends the run.
constexpr int garbled_job_code = 255;
constexpr std::size_t no_job = static_cast<std::size_t>(-1);

// What a job writes, each into a file of its worker's: its standard output
// and error and its side outputs (at most two).
enum output { out_output, err_output, first_side_output, most_outputs = first_side_output + 2 };

struct job_process {
    std::size_t number = 0;  // in the run's list of jobs
    job_batch items;
    std::size_t following = no_job;  // the job after it in the run's order
    std::size_t worker = no_job;     // the process that runs it
    bool line_open = false;          // whether its worker can still speak: not gone
    // Where the job's output lies in its worker's output files, from its
    // beginning to its end (known once the job is over).
    off_t output_begin[most_outputs] = {};
    off_t output_end[most_outputs] = {};
    bool started = false;
    bool waiting = false;  // at the gate, not computing
    bool turn_given = false;
    // The byte that is its turn on its worker's line: the number of the
    // worker's jobs up to this one, as both count them. A turn that comes
    // for the job before after it has ended is so none for this one.
    char turn = 0;
    std::size_t offered_to = no_job;  // the place of its offer, not taken yet
    bool rest_asked = false;          // the run has asked it for the rest of its items
    bool rest_awaited = false;        // asked, and the rest has not come nor the job ended
    bool reaped = false;              // the run is through with it
    bool done = false;                // said so, with its code: its name changes are made
    int code = 0;
    std::string said;                      // what it said on its worker's line
    std::size_t heard = 0;                 // how much of it the run has acted on
    std::vector<kept_name_change> handed;  // name changes the run makes in the job's turn

    // Whether the job is over for the run: done, or gone without saying so.
    bool finished() const { return started && (done || !line_open); }
};

// A job as the worker is given it: its number and its items (the run's list
// of jobs grows after the worker has begun, by the rests handed back).
struct job_given {
    std::size_t job = 0;
    job_batch items;
};

// Jobs offered while the workers compute, in memory that the run shares
// with them: as its job ends, a worker takes the head where it is offered
// (the head that has not begun), else the first made of the other offers
// (the next jobs by the start order), with no word from the run between:
// a run whose processors are all busy with jobs may be slow to hear that
// one has ended. Any worker takes any offer, so that none waits behind a
// job that turns out long. The run may take an offer back as long as no
// worker has taken it; one taken says by whom, until the run has heard of
// it. The offer in a worker's place among them also carries the run's ask
// for the rest of that worker's job.
enum offer_state : int { no_offer = 0, offer_made = 1, first_taker = 2 };
struct job_offer {
    std::atomic<int> state{no_offer};
    std::uint64_t made = 0;  // when, in the run's count of offers
    job_given job;
    // Set by the run for the job of the worker in this place: the later
    // half of its items left goes back to the run (a worker is free with
    // nothing else to begin).
    std::atomic<int> rest_wanted{0};
};
static_assert(std::atomic<int>::is_always_lock_free, "an offer is shared by processes");

// Offers made first, before those in turn (the rests of jobs handed back):
// the workers take the offer first made.
enum class offer_rank { first, in_turn };
constexpr std::uint64_t in_turn_offers_from = std::uint64_t{1} << 62;

// The job a worker goes on to, as it tells the run with the word that its
// job is done.
enum next_job : char { job_given_later = 0, offered_job = 1, head_offer = 2 };

// In worker `taker`, as its job ends: takes the job offered, if any.
bool take_offer(job_offer& offer, std::size_t taker, job_given& job)
{
    int made = offer_made;
    if (!offer.state.compare_exchange_strong(made, first_taker + static_cast<int>(taker), std::memory_order_acq_rel))
        return false;
    job = offer.job;
    return true;
}

// In worker `taker`: takes the first made of the `count` offers at
// `offers`, if any, and says its place.
bool take_first_offer(job_offer* offers, std::size_t count, std::size_t taker, job_given& job, std::size_t& place)
{
    for (;;) {
        std::size_t first = count;
        for (std::size_t k = 0; k < count; ++k)
            if (offers[k].state.load(std::memory_order_acquire) == offer_made &&
                (first == count || offers[k].made < offers[first].made))
                first = k;
        if (first == count) return false;
        if (take_offer(offers[first], taker, job)) {
            place = first;
            return true;
        }
        // Taken by another worker, or back by the run, meanwhile.
    }
}

// What a worker needs of the run's offers: the head's, the others, its
// number among the workers (as the taker of an offer), and where the run
// asks its job for the rest of its items (none beyond the offers).
struct offers_seen {
    job_offer* head = nullptr;
    job_offer* offers = nullptr;
    std::size_t count = 0;
    std::size_t worker = 0;
    std::atomic<int>* rest_wanted = nullptr;
};

// A process of the run that runs the jobs it is given, one after another:
// the jobs cost no process each (a fork, the copy-on-write faults, the
// faults of its buffers), and their process-wide state is still the run's
// and their own, as of a run on one process.
//
// Its jobs write their output into files without names that the worker
// keeps from job to job, one after the other, each file opened for
// appending; the run reads a job's part of them in the job's turn. A job so
// costs the run no pipe or file of its own, and no word for each line.
struct worker_process {
    pid_t pid = -1;
    int channel = -1;  // the run's end of the line on which the jobs go
    std::size_t job = no_job;
    bool alive = false;
    bool line_open = true;                        // its line has not ended
    int output[most_outputs] = {-1, -1, -1, -1};  // the run's descriptors of the output files
    off_t output_used[most_outputs] = {};         // where the next job's output begins
    std::size_t unshown = 0;                      // its jobs whose output the run has not passed on yet
    std::atomic<int>* rest_wanted = nullptr;      // where the run asks its job for the rest; none beyond the offers
    char last_turn = 0;                           // the turn of its last job begun (its jobs so far)
    std::uint64_t began = 0;                      // when its job began, in the run's count of jobs begun

    // Whether the run can give it a job now.
    bool free() const { return alive && job == no_job && channel >= 0; }
};

// Gives `job` to the worker at the other end of `channel`; false when the
// worker is gone.
bool send_job(int channel, job_given job)
{
    ssize_t n;
    do n = ::send(channel, &job, sizeof job, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof job);
}

// Takes the next job; false when the run has no more. A turn that came
// for the worker's job before, after that job had ended, is no word for
// the next one.
bool receive_job(int channel, job_given& job)
{
    for (;;) {
        ssize_t n;
        do n = ::recv(channel, &job, sizeof job, 0);
        while (n < 0 && errno == EINTR);
        if (n == 1) continue;
        return n == static_cast<ssize_t>(sizeof job);
    }
}

// A number as `bytes` bytes, least significant first; and read back.
void append_number(std::string& message, std::uintmax_t value, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i) message += static_cast<char>((value >> (bits_per_byte * i)) & byte_mask);
}
std::uintmax_t read_number(std::string_view bytes)
{
    std::uintmax_t value = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        value |= static_cast<std::uintmax_t>(static_cast<unsigned char>(bytes[i])) << (bits_per_byte * i);
    return value;
}

// Sends a message to the run whole, in records of at most record_bytes (the
// worker's line keeps the bounds of what is sent; the run reads the records
// one after another as one stream). A run that has ended reads it never.
// Safe in a signal handler.
void send_to_run(int line, const char* message, std::size_t size)
{
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(line, message + sent, std::min(size - sent, record_bytes), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// The items of a batch that are still the job's: the item it is at and
// the end. Process-wide, as the signal of a long item changes the end.
struct job_items {
    std::atomic<std::size_t> current{0};
    std::atomic<std::size_t> end{0};
    int line = -1;                            // to the run
    long long_item = 0;                       // microseconds; 0: none
    std::atomic<int>* rest_wanted = nullptr;  // the run's word for it, in its worker's offer
};

job_items& items_of_job();

// Whether the run has asked for the rest of the job's items (once).
bool rest_wanted(job_items& mine)
{
    return mine.rest_wanted != nullptr && mine.rest_wanted->load(std::memory_order_relaxed) != 0 &&
           mine.rest_wanted->exchange(0) != 0;
}

job_items& items_of_job()
{
    static auto* items = new job_items;
    return *items;
}

// Tells the run that the job's items from `first` on are the run's. Safe
// in a signal handler: no allocation, and a message sent whole.
void send_rest(int line, std::size_t first)
{
    char message[1 + item_number_bytes];
    message[0] = rest_handed_byte;
    for (std::size_t i = 0; i < item_number_bytes; ++i)
        message[1 + i] = static_cast<char>((static_cast<std::uintmax_t>(first) >> (bits_per_byte * i)) & byte_mask);
    send_to_run(line, message, sizeof message);
}

// The item has taken long: the items after it go back to the run.
void hand_back_after_long_item(int)
{
    const int saved_errno = errno;
    job_items& mine = items_of_job();
    const std::size_t first = mine.current + 1;
    std::size_t end = mine.end;
    if (first < end && mine.end.compare_exchange_strong(end, first)) send_rest(mine.line, first);
    errno = saved_errno;
}

// Arms the job's timer for a long item, or with 0 stops it. A timer of wall
// time: one of processor time expires only at a tick of the system's
// accounting (every 4 to 10 ms), long after a long item's time.
void set_item_timer(long microseconds)
{
    itimerval timer{};
    timer.it_value.tv_sec = microseconds / microseconds_per_second;
    timer.it_value.tv_usec = microseconds % microseconds_per_second;
    ::setitimer(ITIMER_REAL, &timer, nullptr);
}

// `rest_wanted`: where the run asks for the rest (none: it cannot).
void watch_long_items(int line, long long_item, std::atomic<int>* rest_wanted)
{
    items_of_job().line = line;
    items_of_job().long_item = long_item;
    items_of_job().rest_wanted = long_item == 0 ? nullptr : rest_wanted;
    if (long_item == 0) return;
    struct sigaction action {};
    action.sa_handler = hand_back_after_long_item;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
}

// After the job's items: no long item's signal any more, nothing handed back.
void stop_watching_items()
{
    set_item_timer(0);
    items_of_job().end = 0;
    // An ask that came too late is none for the next job.
    if (items_of_job().rest_wanted != nullptr) items_of_job().rest_wanted->store(0);
}

// Sends the job's kept name changes to the run. A run that has ended reads
// them never; the job's temporaries are removed as it is stopped.
void send_handed_changes(int line, const std::string& changes)
{
    std::string message(1, handed_byte);
    append_number(message, changes.size(), handed_length_bytes);
    message += changes;
    send_to_run(line, message.data(), message.size());
}

// A file without a name for a worker's output, in memory where the system
// has such files, opened for appending: the run may empty it between jobs.
int make_output_file()
{
    int fd = -1;
#ifdef MFD_CLOEXEC
    fd = ::memfd_create("job output", MFD_CLOEXEC);
#endif
    if (fd < 0) {
        std::FILE* f = std::tmpfile();
        if (f == nullptr) system_error_exit(file_operation::create, "a file for the jobs' output", errno);
        fd = ::fcntl(::fileno(f), F_DUPFD_CLOEXEC, 0);
        std::fclose(f);
        if (fd < 0) system_error_exit(file_operation::create, "a file for the jobs' output", errno);
    }
    if (::fcntl(fd, F_SETFL, O_APPEND) != 0)
        system_error_exit(file_operation::create, "a file for the jobs' output", errno);
    return fd;
}

// Where a file ends; -1 when that cannot be told.
off_t file_end(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? status.st_size : -1;
}

class job_runner {
public:
    job_runner(const ordered_jobs& jobs, int workers)
        : jobs_(jobs), workers_(std::max(workers, 1)), most_waiting_(waiting_jobs_allowed(workers_)),
          outputs_(first_side_output + static_cast<int>(jobs.side_outputs.size())), block_(read_block),
          offer_memory_(sizeof(job_offer) * (1 + offered_workers())), head_offer_(make_offers())
    {
        offered_.assign(offered_workers(), no_job);
        if (jobs.plan) return;
        if (jobs.run_items)
            add_jobs(jobs.batches, jobs.start_order);
        else
            for (std::size_t i = 0; i < jobs.count; ++i) add_job({i, i + 1, 0});
        link_jobs();
    }
    ~job_runner();
    job_runner(const job_runner&) = delete;
    job_runner& operator=(const job_runner&) = delete;

    int run();

private:
    std::size_t offered_workers() const;
    job_offer* make_offers();
    void start(std::size_t job);
    void begin(std::size_t worker, std::size_t job);
    void begin_head();
    void offer_more(const std::vector<std::size_t>& order, std::size_t& next);
    std::size_t take_back_offer(std::size_t place);
    std::size_t clear_offer(std::size_t place);
    std::size_t clear_head_offer();
    bool open_to_start(std::size_t job) const;
    bool offer(std::size_t job, offer_rank rank);
    void forget_offers_of(std::size_t worker);
    std::size_t offers_out() const;
    void offer_head();
    bool take_back_head_offer();
    std::size_t take_back_first_offer();
    bool every_processor_busy() const;
    void ask_for_rests();
    job_process* job_to_ask(worker_process*& on);
    bool rests_may_be_asked();
    void rest_came_or_not(job_process& p);
    std::size_t take_next(const std::vector<std::size_t>& order, std::size_t& next);
    bool every_job_begun(const std::vector<std::size_t>& order, std::size_t next) const;
    std::size_t free_worker();
    bool has_free_worker() const;
    std::size_t add_worker();
    void leave_the_run(std::size_t worker);
    [[noreturn]] void be_a_worker(int channel, const int* outputs, offers_seen offers);
    next_job be_the_job(const job_given& job, char turn, int line, const int* outputs, offers_seen offers,
                        job_given& next);
    void rewind_outputs(worker_process& w);
    void retire(worker_process& w);
    void end_workers();
    std::size_t add_job(const job_batch& items);
    void add_jobs(const std::vector<job_batch>& batches, const std::vector<std::size_t>& start_order);
    void link_jobs();
    void plan_jobs();
    void start_more(const std::vector<std::size_t>& order, std::size_t& next);
    void let_idle_workers_go();
    void close_outputs(worker_process& w);
    void take_rest(job_process& p, std::size_t first);
    void give_turn(job_process& p);
    void read_line(worker_process& w);
    void hear(job_process& p);
    void note_output_end(job_process& p, std::string_view ends);
    void take_handed_changes(job_process& p, std::string_view bytes);
    void remove_handed_temporaries(std::size_t from_job);
    void pass_on_output(job_process& p);
    void pass_on_part(int file, off_t begin, off_t end, const std::function<void(std::string_view)>& take);
    void show(int fd, const char* name, std::string_view bytes);
    void wait_for_events();
    void reap(job_process& p);
    void leave_its_place(job_process& p);
    void stop_all();

    const ordered_jobs& jobs_;
    int workers_;
    int most_waiting_;
    int outputs_;  // how many of the outputs the jobs write
    // Every job of the run, the batches first, then the rests handed back
    // (their places in the order by `following`).
    std::deque<job_process> processes_;
    std::deque<std::size_t> rests_to_start_;
    // Jobs offered that a worker took and is gone without ending, to begin
    // before the rest of the order.
    std::vector<std::size_t> taken_back_;
    std::uint64_t begun_ = 0;  // how many jobs have begun
    std::size_t rests_awaited_ = 0;
    std::vector<worker_process> workers_pool_;
    std::size_t head_ = 0;  // the job whose output is shown now
    int computing_ = 0;
    int waiting_ = 0;
    std::vector<char> block_;  // what the run reads of the jobs' output at a time
    // The head's offer, then offered_workers() others.
    shared_memory offer_memory_;
    job_offer* head_offer_ = nullptr;
    std::size_t head_offered_ = no_job;  // the head, offered to every worker, as far as the run knows not taken
    std::vector<std::size_t> offered_;   // the job in each place of the others, as far as the run knows not taken
    std::uint64_t offers_made_ = 0;
    std::size_t processors_ = processor_turns().count();  // that the run may use; 0: not known
    std::vector<std::size_t> start_order_;
};

// The places for offers besides the head's: as many as the run has
// processes when its jobs run. A worker forked beyond them (in the place of
// one gone) takes offers too, but cannot be asked for a rest.
std::size_t job_runner::offered_workers() const { return static_cast<std::size_t>(workers_ + most_waiting_) + 1; }

job_offer* job_runner::make_offers()
{
    auto* offers = static_cast<job_offer*>(offer_memory_.data());
    for (std::size_t k = 0; k <= offered_workers(); ++k) new (offers + k) job_offer;
    return offers;
}

job_runner::~job_runner()
{
    for (worker_process& w : workers_pool_) close_outputs(w);
}

std::size_t job_runner::add_job(const job_batch& items)
{
    job_process& p = processes_.emplace_back();
    p.number = processes_.size() - 1;
    p.items = items;
    return p.number;
}

void job_runner::add_jobs(const std::vector<job_batch>& batches, const std::vector<std::size_t>& start_order)
{
    for (const job_batch& b : batches) add_job(b);
    start_order_ = start_order;
}

void job_runner::link_jobs()
{
    for (std::size_t j = 0; j + 1 < processes_.size(); ++j) processes_[j].following = j + 1;
    if (start_order_.size() != processes_.size()) {
        start_order_.resize(processes_.size());
        for (std::size_t i = 0; i < start_order_.size(); ++i) start_order_[i] = i;
    }
}

// The workers first, one for each item at most, then the plan, which may
// wait for what is looked at meanwhile.
void job_runner::plan_jobs()
{
    const std::size_t forked = std::min(static_cast<std::size_t>(workers_), jobs_.items);
    while (workers_pool_.size() < forked && jobs_.plan_ready && !jobs_.plan_ready()) add_worker();
    std::vector<job_batch> batches;
    std::vector<std::size_t> start_order;
    jobs_.plan(batches, start_order);
    add_jobs(batches, start_order);
    link_jobs();
}

bool job_runner::has_free_worker() const
{
    return std::any_of(workers_pool_.begin(), workers_pool_.end(), [](const worker_process& w) { return w.free(); });
}

std::size_t job_runner::free_worker()
{
    for (std::size_t w = 0; w < workers_pool_.size(); ++w)
        if (workers_pool_[w].free()) return w;
    return add_worker();
}

std::size_t job_runner::add_worker()
{
    int line[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, line) != 0)
        system_error_exit(file_operation::create, "a socket between jobs", errno);
    worker_process w;
    for (int k = 0; k < outputs_; ++k) w.output[k] = make_output_file();
    if (workers_pool_.size() < offered_workers()) w.rest_wanted = &head_offer_[1 + workers_pool_.size()].rest_wanted;
    // What is buffered now would otherwise be written twice, once by a job.
    text_writer::flush_all_quietly();
    std::fflush(nullptr);
    // A thread that draws beside the jobs (around_screen_output) does so
    // under the lock the wrapper takes: a worker forked meanwhile would
    // inherit a lock (the allocator's) that only that thread releases.
    pid_t pid = -1;
    const auto fork_worker = [&pid] { pid = ::fork(); };
    if (jobs_.around_screen_output)
        jobs_.around_screen_output(fork_worker);
    else
        fork_worker();
    if (pid < 0) system_error_exit(file_operation::create, "a job process", errno);
    if (pid == 0) {
        ::close(line[0]);
        leave_the_run(workers_pool_.size());
        be_a_worker(line[1], w.output,
                    {head_offer_, head_offer_ + 1, offered_workers(), workers_pool_.size(), w.rest_wanted});
    }
    ::close(line[1]);
    w.pid = pid;
    w.channel = line[0];
    w.alive = true;
    workers_pool_.push_back(std::move(w));
    return workers_pool_.size() - 1;
}

// In a new worker: lets go of what is the run's.
void job_runner::leave_the_run(std::size_t worker)
{
    // The run's ends of the other workers' lines are not the worker's:
    // holding them would keep the others from seeing the run end.
    for (job_process& other : processes_) {
        // The temporaries handed to the run are the run's: a job that fails
        // or is stopped must leave them for the run to rename in their turn.
        for (const kept_name_change& c : other.handed)
            if (c.what == kept_name_change::kind::replacement) unregister_temporary_file(c.from);
    }
    for (std::size_t w = 0; w < worker; ++w) {
        if (workers_pool_[w].channel >= 0) ::close(workers_pool_[w].channel);
        for (int f : workers_pool_[w].output)
            if (f >= 0) ::close(f);
    }
}

[[noreturn]] void job_runner::be_a_worker(int channel, const int* outputs, offers_seen offers)
{
    remove_temporaries_when_terminated();
    std::fflush(nullptr);
    job_given job;
    char turn = 0;
    for (bool more = receive_job(channel, job); more;) {
        turn = static_cast<char>(turn + 1);
        job_given next;
        if (be_the_job(job, turn, channel, outputs, offers, next) != job_given_later)
            job = next;
        else
            more = receive_job(channel, job);
    }
    ::_exit(0);
}

void job_runner::rewind_outputs(worker_process& w)
{
    off_t held = 0;
    for (int k = 0; k < outputs_; ++k) held += w.output_used[k];
    if (w.unshown != 0 || held < output_rewind_bytes) return;
    for (int k = 0; k < outputs_; ++k) {
        if (w.output_used[k] == 0) continue;
        if (::ftruncate(w.output[k], 0) != 0) {
            stop_all();
            system_error_exit(file_operation::write, "the jobs' output", errno);
        }
        w.output_used[k] = 0;
    }
}

void job_runner::start(std::size_t job)
{
    std::size_t w = free_worker();
    job_process& p = processes_[job];
    rewind_outputs(workers_pool_[w]);
    for (bool again = false; !send_job(workers_pool_[w].channel, {job, p.items}); again = true) {
        // A worker that is gone between its jobs (killed from outside) is
        // replaced once; one that cannot take a job then fails the run.
        retire(workers_pool_[w]);
        if (again) {
            stop_all();
            system_error_exit(file_operation::create, "a job process", EPIPE);
        }
        w = free_worker();
        rewind_outputs(workers_pool_[w]);
    }
    begin(w, job);
}

// The job has begun on the worker (given to it, or taken as offered).
void job_runner::begin(std::size_t worker, std::size_t job)
{
    worker_process& w = workers_pool_[worker];
    job_process& p = processes_[job];
    p.line_open = true;
    p.worker = worker;
    p.started = true;
    for (int k = 0; k < outputs_; ++k) p.output_begin[k] = p.output_end[k] = w.output_used[k];
    w.job = job;
    w.last_turn = static_cast<char>(w.last_turn + 1);
    p.turn = w.last_turn;
    w.began = ++begun_;
    ++w.unshown;
    ++computing_;
}

// Runs the job in its worker, its turn the byte `turn`; then takes the job
// offered next (`next`), the head's first, and says which.
next_job job_runner::be_the_job(const job_given& job, char turn, int line, const int* outputs, offers_seen offers,
                                job_given& next)
{
    ::dup2(outputs[out_output], screen_fd);
    ::dup2(outputs[err_output], error_fd);
    const std::vector<int> sides(outputs + first_side_output, outputs + outputs_);
    close_name_gate(::dup(line), turn);
    int code = 0;
    if (jobs_.run_items) {
        watch_long_items(line, jobs_.long_item, offers.rest_wanted);
        code = jobs_.run_items(job.items, sides);
        stop_watching_items();
    } else {
        code = jobs_.run(job.job, sides);
    }
    // Everything written first, so that the run can pass it on; then the
    // name changes in the job's turn; then the word that the job is done,
    // with where its output ends and the job offered that the worker goes
    // on to, if any, on which the run goes on to the next job, maybe on this
    // worker. A worker whose output files are to begin again takes none:
    // the run empties them once it is free.
    text_writer::screen().flush();
    std::fflush(nullptr);
    std::string handed;
    if (hand_over_kept_changes(handed)) {
        send_handed_changes(line, handed);
        // The temporaries are the run's now: a later job of this worker that
        // fails or is stopped leaves them. Only once the run has been told:
        // a job stopped before that still removes them itself.
        if (const std::optional<std::vector<kept_name_change>> changes = decode_name_changes(handed))
            for (const kept_name_change& c : *changes)
                if (c.what == kept_name_change::kind::replacement) unregister_temporary_file(c.from);
    } else
        make_deferred_name_changes();
    std::fflush(nullptr);
    off_t ends[most_outputs] = {};
    off_t held = 0;
    for (int k = 0; k < outputs_; ++k) held += ends[k] = std::max<off_t>(file_end(outputs[k]), 0);
    std::size_t place = 0;
    next_job took = job_given_later;
    if (held < output_rewind_bytes) {
        if (take_offer(*offers.head, offers.worker, next))
            took = head_offer;
        else if (take_first_offer(offers.offers, offers.count, offers.worker, next, place))
            took = offered_job;
    }
    std::string done{done_byte, static_cast<char>(code & exit_code_mask), took};
    append_number(done, place, offer_place_bytes);
    for (int k = 0; k < outputs_; ++k) append_number(done, static_cast<std::uintmax_t>(ends[k]), file_end_bytes);
    send_to_run(line, done.data(), done.size());
    return took;
}

void job_runner::give_turn(job_process& p)
{
    if (p.turn_given || !p.line_open) return;
    p.turn_given = true;
    // A job that has ended needs none. One that ends meanwhile reads it
    // never, nor does its worker's next job (receive_job).
    if (p.done) return;
    ::send(workers_pool_[p.worker].channel, &p.turn, 1, MSG_NOSIGNAL);
    if (p.waiting) {
        p.waiting = false;
        --waiting_;
        ++computing_;
    }
}

void job_runner::show(int fd, const char* name, std::string_view bytes)
{
    int e = 0;
    const auto write = [&] { e = write_fully(fd, bytes.data(), bytes.size()); };
    if (jobs_.around_screen_output)
        jobs_.around_screen_output(write);
    else
        write();
    if (e != 0) {
        stop_all();
        system_error_exit(file_operation::write, name, e);
    }
}

// Reads the bytes from `begin` to `end` of the file, a block at a time.
void job_runner::pass_on_part(int file, off_t begin, off_t end, const std::function<void(std::string_view)>& take)
{
    while (begin < end) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<off_t>(end - begin, static_cast<off_t>(block_.size())));
        const ssize_t n = ::pread(file, block_.data(), want, begin);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            stop_all();
            system_error_exit(file_operation::read, "the jobs' output", n < 0 ? errno : EIO);
        }
        take(std::string_view(block_.data(), static_cast<std::size_t>(n)));
        begin += n;
    }
}

// In the job's turn, once it is over: what it wrote to the screen and to its
// side outputs, whole.
void job_runner::pass_on_output(job_process& p)
{
    worker_process& w = workers_pool_[p.worker];
    pass_on_part(w.output[out_output], p.output_begin[out_output], p.output_end[out_output],
                 [this](std::string_view bytes) { show(screen_fd, "standard output", bytes); });
    pass_on_part(w.output[err_output], p.output_begin[err_output], p.output_end[err_output],
                 [this](std::string_view bytes) { show(error_fd, "standard error", bytes); });
    for (std::size_t k = 0; k < jobs_.side_outputs.size(); ++k) {
        const int o = first_side_output + static_cast<int>(k);
        pass_on_part(w.output[o], p.output_begin[o], p.output_end[o], jobs_.side_outputs[k]);
    }
    --w.unshown;
}

// Takes a record from the worker's line, for its job; the end of the line
// is the end of the worker.
void job_runner::read_line(worker_process& w)
{
    ssize_t n;
    do n = ::recv(w.channel, block_.data(), block_.size(), MSG_TRUNC);
    while (n < 0 && errno == EINTR);
    job_process* p = w.job == no_job ? nullptr : &processes_[w.job];
    if (n <= 0) {
        w.line_open = false;
        if (p != nullptr)
            p->line_open = false;
        else
            retire(w);
        return;
    }
    // Words from a worker between its jobs, or cut short, are none that the
    // run can act on: the job's are garbled.
    if (p == nullptr) return;
    if (static_cast<std::size_t>(n) > block_.size()) {
        p->said.push_back('\0');
    } else {
        p->said.append(block_.data(), static_cast<std::size_t>(n));
    }
    hear(*p);
}

// Acts on the job's words that have arrived whole.
void job_runner::hear(job_process& p)
{
    const std::size_t done_length = 3 + offer_place_bytes + file_end_bytes * static_cast<std::size_t>(outputs_);
    while (p.heard < p.said.size() && !p.done) {
        const std::string_view rest = std::string_view(p.said).substr(p.heard);
        if (rest[0] == waiting_byte) {
            ++p.heard;
            if (p.turn_given || p.waiting) continue;
            p.waiting = true;
            --computing_;
            ++waiting_;
        } else if (rest[0] == done_byte) {
            if (rest.size() < done_length) return;
            p.heard += done_length;
            p.done = true;
            p.code = static_cast<unsigned char>(rest[1]);
            const char took = rest[2];
            const auto place = static_cast<std::size_t>(read_number(rest.substr(3, offer_place_bytes)));
            note_output_end(p, rest.substr(3 + offer_place_bytes, done_length - 3 - offer_place_bytes));
            leave_its_place(p);
            // The worker goes on to a job offered, or else to the next job it
            // is given.
            if (workers_pool_[p.worker].job == p.number) workers_pool_[p.worker].job = no_job;
            if (took == head_offer && head_offered_ != no_job) {
                begin(p.worker, clear_head_offer());
            } else if (took == offered_job && place < offered_.size() && offered_[place] != no_job) {
                begin(p.worker, clear_offer(place));
            } else if (took != job_given_later) {
                p.code = garbled_job_code;
            }
        } else if (rest[0] == rest_handed_byte) {
            if (rest.size() < 1 + item_number_bytes) return;
            p.heard += 1 + item_number_bytes;
            take_rest(p, static_cast<std::size_t>(read_number(rest.substr(1, item_number_bytes))));
        } else if (rest[0] == handed_byte) {
            if (rest.size() < 1 + handed_length_bytes) return;
            const std::size_t length = static_cast<std::size_t>(read_number(rest.substr(1, handed_length_bytes)));
            if (rest.size() < 1 + handed_length_bytes + length) return;
            p.heard += 1 + handed_length_bytes + length;
            take_handed_changes(p, rest.substr(1 + handed_length_bytes, length));
        } else {
            p.done = true;
            p.code = garbled_job_code;
            note_output_end(p, {});
            leave_its_place(p);
        }
    }
}

// Where the job's output ends, as it said (`ends`), or else as far as the
// worker's files go (a worker that is gone, or a word the run cannot read);
// the worker's next job begins there.
void job_runner::note_output_end(job_process& p, std::string_view ends)
{
    worker_process& w = workers_pool_[p.worker];
    for (int k = 0; k < outputs_; ++k) {
        off_t end = ends.empty() ? file_end(w.output[k])
                                 : static_cast<off_t>(read_number(
                                       ends.substr(file_end_bytes * static_cast<std::size_t>(k), file_end_bytes)));
        if (end < p.output_begin[k]) {
            // What the run cannot place is not shown; a job that says so is
            // garbled and ends the run.
            end = p.output_begin[k];
            p.code = garbled_job_code;
        }
        p.output_end[k] = w.output_used[k] = end;
    }
}

// The job has handed back its items from `first` on: a job of their own,
// next after it in the order, to begin as soon as there is room.
void job_runner::take_rest(job_process& p, std::size_t first)
{
    if (first <= p.items.first || first >= p.items.end) {
        p.done = true;
        p.code = garbled_job_code;
        note_output_end(p, {});
        leave_its_place(p);
        return;
    }
    rest_came_or_not(p);
    // The deque keeps `p` where it is.
    const std::size_t rest = add_job({first, p.items.end, 0});
    p.items.end = first;
    processes_[rest].following = p.following;
    p.following = rest;
    rests_to_start_.push_back(rest);
}

void job_runner::take_handed_changes(job_process& p, std::string_view bytes)
{
    std::optional<std::vector<kept_name_change>> changes = decode_name_changes(bytes);
    if (!changes) {
        p.done = true;
        p.code = garbled_job_code;
        note_output_end(p, {});
        leave_its_place(p);
        return;
    }
    // The temporaries are the run's now: removed when it ends before their
    // turn, also by an error exit.
    for (const kept_name_change& c : *changes)
        if (c.what == kept_name_change::kind::replacement) register_temporary_file(c.from);
    p.handed = std::move(*changes);
}

void job_runner::remove_handed_temporaries(std::size_t from_job)
{
    for (std::size_t j = from_job; j != no_job; j = processes_[j].following) {
        for (const kept_name_change& c : processes_[j].handed)
            if (c.what == kept_name_change::kind::replacement) remove_file(c.from);
        processes_[j].handed.clear();
    }
}

void job_runner::leave_its_place(job_process& p)
{
    rest_came_or_not(p);
    if (p.waiting)
        --waiting_;
    else
        --computing_;
    p.waiting = false;
}

void job_runner::wait_for_events()
{
    std::vector<pollfd> polled;
    std::vector<std::size_t> owners;
    for (std::size_t w = 0; w < workers_pool_.size(); ++w) {
        if (!workers_pool_[w].alive || !workers_pool_[w].line_open || workers_pool_[w].channel < 0) continue;
        polled.push_back(pollfd{workers_pool_[w].channel, POLLIN, 0});
        owners.push_back(w);
    }
    if (polled.empty()) return;
    if (::poll(polled.data(), polled.size(), -1) < 0) {
        if (errno == EINTR) return;
        stop_all();
        system_error_exit(file_operation::read, "the jobs' output", errno);
    }
    for (std::size_t k = 0; k < polled.size(); ++k)
        if (polled[k].revents != 0) read_line(workers_pool_[owners[k]]);
}

void job_runner::retire(worker_process& w)
{
    if (!w.alive) return;
    if (w.channel >= 0) ::close(w.channel);
    w.channel = -1;
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {}
    w.alive = false;
    w.job = no_job;
}

void job_runner::reap(job_process& p)
{
    p.reaped = true;
    if (p.done) return;
    // Gone without saying it was done: the worker has ended, and its exit
    // code is the word.
    worker_process& w = workers_pool_[p.worker];
    forget_offers_of(p.worker);
    int status = 0;
    pid_t got;
    do got = ::waitpid(w.pid, &status, 0);
    while (got < 0 && errno == EINTR);
    if (w.channel >= 0) ::close(w.channel);
    w.channel = -1;
    w.alive = false;
    w.job = no_job;
    p.done = true;
    p.code = got == w.pid ? (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) : garbled_job_code;
    note_output_end(p, {});
    leave_its_place(p);
}

void job_runner::end_workers()
{
    // The output files go with the last of their holders, the workers.
    for (worker_process& w : workers_pool_) close_outputs(w);
    // A worker ends when its line closes.
    for (worker_process& w : workers_pool_)
        if (w.channel >= 0) {
            ::close(w.channel);
            w.channel = -1;
        }
    for (worker_process& w : workers_pool_) retire(w);
}

void job_runner::stop_all()
{
    for (const worker_process& w : workers_pool_)
        if (w.alive) ::kill(w.pid, SIGTERM);
    // A job that ended before it was stopped may have handed over its
    // changes: their temporaries are the run's to remove. What its worker
    // said is read up to its end: a worker that took a job offered may have
    // run it (and another) to its end meanwhile, unheard.
    for (worker_process& w : workers_pool_) {
        if (!w.alive) continue;
        while (w.line_open && w.channel >= 0) read_line(w);
        retire(w);
    }
    remove_handed_temporaries(processes_[head_].following);
}

// Begins the rests handed back first, then the jobs offered and taken
// back, then the rest of the start order, while there is room. A rest is
// next in the order after a job that runs already, soon the head: it
// begins at once, beside the workers that compute if need be (a few at
// most), rather than after any of the batches that run; but where those
// keep every processor busy, it is offered first of all.
void job_runner::start_more(const std::vector<std::size_t>& order, std::size_t& next)
{
    while (!rests_to_start_.empty() && computing_ < workers_ + most_waiting_) {
        const std::size_t rest = rests_to_start_.front();
        rests_to_start_.pop_front();
        // The head may have begun already, as the head, or be offered.
        if (!open_to_start(rest)) continue;
        // Where every processor is busy with jobs, the first worker done takes it,
        // before the other offers: a process beside the workers would share
        // a processor with one of them (which takes job after job) at half
        // its speed, and its items would take long in turn.
        if (every_processor_busy() && !has_free_worker() && offer(rest, offer_rank::first)) continue;
        start(rest);
    }
    while (rests_to_start_.empty() && computing_ < workers_ && waiting_ < most_waiting_) {
        // What is offered came from the start order before the rest of it.
        std::size_t job = take_back_first_offer();
        if (job == no_job) job = take_next(order, next);
        if (job == no_job) {
            ask_for_rests();
            return;
        }
        start(job);
    }
}

// The next job to begin by the start order, those of gone workers first; no_job
// when every one has begun or is offered.
std::size_t job_runner::take_next(const std::vector<std::size_t>& order, std::size_t& next)
{
    while (!taken_back_.empty()) {
        const auto earliest = std::min_element(taken_back_.begin(), taken_back_.end());
        const std::size_t job = *earliest;
        taken_back_.erase(earliest);
        if (open_to_start(job)) return job;
    }
    while (next < order.size()) {
        const std::size_t job = order[next++];
        // The head may have begun already, as the head, or be offered.
        if (open_to_start(job)) return job;
    }
    return no_job;
}

bool job_runner::every_job_begun(const std::vector<std::size_t>& order, std::size_t next) const
{
    if (!rests_to_start_.empty() || !taken_back_.empty() || head_offered_ != no_job) return false;
    for (std::size_t k = next; k < order.size(); ++k)
        if (!processes_[order[k]].started) return false;
    return offers_out() == 0;
}

// Whether the jobs that compute keep every processor the run may use busy
// (not where that cannot be told).
bool job_runner::every_processor_busy() const
{
    return processors_ > 0 && static_cast<std::size_t>(std::max(computing_, 0)) >= processors_;
}

// Where there is room to begin a job (a worker free, which does not look
// at the offers, or a job that waits for its turn), the offer first made
// is taken back for it; no_job when there is none.
std::size_t job_runner::take_back_first_offer()
{
    std::vector<std::size_t> places;
    for (std::size_t k = 0; k < offered_.size(); ++k)
        if (offered_[k] != no_job) places.push_back(k);
    std::sort(places.begin(), places.end(),
              [this](std::size_t a, std::size_t b) { return head_offer_[1 + a].made < head_offer_[1 + b].made; });
    // A worker may have taken one meanwhile: its word says so later.
    for (const std::size_t place : places)
        if (const std::size_t job = take_back_offer(place); job != no_job) return job;
    return no_job;
}

// Then each worker that is free asks a job that computes for the rest of
// its items, the job that began last first (as a long item's signal would
// have it handed back); the rest begins on a free worker.
void job_runner::ask_for_rests()
{
    if (jobs_.long_item == 0) return;
    const auto free = static_cast<std::size_t>(
        std::count_if(workers_pool_.begin(), workers_pool_.end(), [](const worker_process& w) { return w.free(); }));
    while (rests_awaited_ < free) {
        worker_process* on = nullptr;
        job_process* p = job_to_ask(on);
        if (p == nullptr) return;
        p->rest_asked = p->rest_awaited = true;
        ++rests_awaited_;
        on->rest_wanted->store(1, std::memory_order_release);
    }
}

// The job not asked yet that began last, of more than one item, on a worker
// that can be asked (`on`); nullptr when there is none.
job_process* job_runner::job_to_ask(worker_process*& on)
{
    job_process* found = nullptr;
    for (worker_process& w : workers_pool_) {
        if (w.rest_wanted == nullptr || !w.alive || w.job == no_job) continue;
        job_process& p = processes_[w.job];
        if (p.rest_asked || p.waiting || p.done || p.items.end - p.items.first < 2) continue;
        if (found == nullptr || w.began > on->began) {
            found = &p;
            on = &w;
        }
    }
    return found;
}

// Whether a job may still be asked for a rest, or one asked may still send
// it: the workers that are free stay for it.
bool job_runner::rests_may_be_asked()
{
    if (jobs_.long_item == 0) return false;
    worker_process* on = nullptr;
    return rests_awaited_ > 0 || job_to_ask(on) != nullptr;
}

// The job asked for its rest has handed some back, or ended.
void job_runner::rest_came_or_not(job_process& p)
{
    if (!p.rest_awaited) return;
    p.rest_awaited = false;
    --rests_awaited_;
}

// While there is no room to begin more, as many jobs as there are workers
// computing are offered, the next by the start order, for the first of
// them to take as its job ends.
void job_runner::offer_more(const std::vector<std::size_t>& order, std::size_t& next)
{
    if (!rests_to_start_.empty() || waiting_ >= most_waiting_) return;
    for (std::size_t out = offers_out(); out < static_cast<std::size_t>(std::max(computing_, 0)); ++out) {
        if (std::find(offered_.begin(), offered_.end(), no_job) == offered_.end()) return;
        const std::size_t job = take_next(order, next);
        if (job == no_job) return;
        offer(job, offer_rank::in_turn);
    }
}

// Offers the job in a free place, first of all offers or after those made
// before; false where no place is free.
bool job_runner::offer(std::size_t job, offer_rank rank)
{
    const auto free_place = std::find(offered_.begin(), offered_.end(), no_job);
    if (free_place == offered_.end()) return false;
    const auto place = static_cast<std::size_t>(free_place - offered_.begin());
    job_offer& o = head_offer_[1 + place];
    job_process& p = processes_[job];
    ++offers_made_;
    o.made = rank == offer_rank::first ? offers_made_ : in_turn_offers_from + offers_made_;
    o.job = {p.number, p.items};
    o.state.store(offer_made, std::memory_order_release);
    offered_[place] = job;
    p.offered_to = place;
    return true;
}

std::size_t job_runner::offers_out() const
{
    return static_cast<std::size_t>(
        std::count_if(offered_.begin(), offered_.end(), [](std::size_t j) { return j != no_job; }));
}

// Takes back the job offered in the place and returns it; no_job when there
// is none or a worker has taken it (its word that its job is done says so).
std::size_t job_runner::take_back_offer(std::size_t place)
{
    if (offered_[place] == no_job) return no_job;
    int made = offer_made;
    if (!head_offer_[1 + place].state.compare_exchange_strong(made, no_offer, std::memory_order_acq_rel)) return no_job;
    return clear_offer(place);
}

// Empties the place: its job is offered no more. Returns the job.
std::size_t job_runner::clear_offer(std::size_t place)
{
    const std::size_t job = offered_[place];
    offered_[place] = no_job;
    processes_[job].offered_to = no_job;
    head_offer_[1 + place].state.store(no_offer, std::memory_order_relaxed);
    return job;
}

// The same for the head's offer.
std::size_t job_runner::clear_head_offer()
{
    const std::size_t head = head_offered_;
    head_offered_ = no_job;
    head_offer_->state.store(no_offer, std::memory_order_relaxed);
    return head;
}

// A gone worker: what it took and did not say so begins elsewhere (it has
// not had its turn).
void job_runner::forget_offers_of(std::size_t worker)
{
    const int taken = first_taker + static_cast<int>(worker);
    for (std::size_t k = 0; k < offered_.size(); ++k)
        if (offered_[k] != no_job && head_offer_[1 + k].state.load() == taken) taken_back_.push_back(clear_offer(k));
    // The head begins again as the head.
    if (head_offered_ != no_job && head_offer_->state.load() == taken) clear_head_offer();
}

// Whether the job may begin: not begun, nor offered.
bool job_runner::open_to_start(std::size_t job) const
{
    const job_process& p = processes_[job];
    return !p.started && p.offered_to == no_job && job != head_offered_;
}

// The head begins before any other, whatever the start order says: at once
// where a worker is free or a processor would be idle, else on the first
// worker done, offered to all of them. A worker forked while jobs keep
// every processor busy would stall the run (and so every worker whose job
// ends meanwhile) longer than the head gains.
void job_runner::begin_head()
{
    job_process& head = processes_[head_];
    if (head.started) return;
    // Offered among the others before it was the head: it begins here.
    if (head.offered_to != no_job && take_back_offer(head.offered_to) == no_job) return;
    if (has_free_worker() || computing_ < workers_) {
        if (take_back_head_offer()) start(head_);
    } else if (head_offered_ == no_job) {
        offer_head();
    }
}

void job_runner::offer_head()
{
    job_process& head = processes_[head_];
    head_offer_->job = {head.number, head.items};
    head_offer_->state.store(offer_made, std::memory_order_release);
    head_offered_ = head_;
}

// Takes back the head's offer; false when a worker has taken it (its word
// that its job is done says so). True also where there was none.
bool job_runner::take_back_head_offer()
{
    if (head_offered_ == no_job) return true;
    int made = offer_made;
    if (!head_offer_->state.compare_exchange_strong(made, no_offer, std::memory_order_acq_rel)) return false;
    clear_head_offer();
    return true;
}

// Once every job has begun, the workers with nothing to do end (their
// exits meanwhile, beside the last jobs), but for one kept for a rest that a
// job may still hand back. Their output files stay the run's.
void job_runner::let_idle_workers_go()
{
    bool kept = false;
    for (worker_process& w : workers_pool_) {
        if (!w.free()) continue;
        if (!kept) {
            kept = true;
            continue;
        }
        ::close(w.channel);
        w.channel = -1;
        if (w.unshown == 0) close_outputs(w);
    }
}

void job_runner::close_outputs(worker_process& w)
{
    for (int& f : w.output)
        if (f >= 0) {
            ::close(f);
            f = -1;
        }
}

int job_runner::run()
{
    if (jobs_.plan) plan_jobs();
    const std::vector<std::size_t>& order = start_order_;
    std::size_t next = 0;
    int result = 0;
    while (head_ != no_job && head_ < processes_.size()) {
        begin_head();
        start_more(order, next);
        offer_more(order, next);
        if (every_job_begun(order, next) && !rests_may_be_asked()) let_idle_workers_go();
        job_process& head = processes_[head_];
        give_turn(head);
        if (!head.finished()) wait_for_events();
        // Jobs that are gone give their places to new ones.
        for (job_process& p : processes_)
            if (p.started && !p.reaped && p.finished()) reap(p);
        if (!head.finished() || !head.done) continue;
        pass_on_output(head);
        if (worker_process& w = workers_pool_[head.worker]; w.channel < 0 && w.unshown == 0) close_outputs(w);
        for (const kept_name_change& c : head.handed) make_name_change(c);
        head.handed.clear();
        if (jobs_.ends_run(head.code)) {
            stop_all();
            return head.code;
        }
        if (result == 0) result = head.code;
        head_ = head.following;
        if (head_ == no_job) end_workers();
    }
    // Also where there was nothing to do.
    end_workers();
    return result;
}

}  // namespace

int waiting_jobs_allowed(int workers) { return 1 + std::max(workers, 1) / workers_per_waiting_job; }

std::vector<job_batch> batches_by_work(const std::vector<std::uintmax_t>& work, int workers,
                                       std::uintmax_t batches_per_worker)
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

bool item_is_mine(const job_batch& items, std::size_t item)
{
    job_items& mine = items_of_job();
    // The current item first: a long item's signal from now on hands back
    // the items after this one, which the test below then still allows.
    mine.current = item;
    if (item == items.first) mine.end = items.end;
    // Asked for the rest: the later half of the items left goes back (the
    // signal may have handed back some meanwhile, then these stay).
    if (rest_wanted(mine)) {
        std::size_t end = mine.end;
        const std::size_t half = item + (end - std::min(item, end)) / 2;
        if (half > item && mine.end.compare_exchange_strong(end, half)) send_rest(mine.line, half);
    }
    if (item >= mine.end) {
        set_item_timer(0);
        return false;
    }
    if (mine.long_item > 0) set_item_timer(mine.long_item);
    return true;
}

int run_ordered_jobs(const ordered_jobs& jobs, int workers)
{
    job_runner runner(jobs, workers);
    return runner.run();
}

}  // namespace platform
