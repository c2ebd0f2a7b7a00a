#include "seqgrow/sequence_discovery.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "formats/sequence_name.h"
#include "platform/directory_search.h"
#include "platform/file_descriptor.h"
#include "platform/file_sizes.h"
#include "platform/file_system.h"
#include "platform/name_gate.h"
#include "platform/number_parameter.h"
#include "platform/ordered_jobs.h"
#include "platform/run_time_error.h"
#include "seqgrow/expand_sequence.h"

using namespace platform;
using namespace formats;

namespace seqgrow {

namespace {

constexpr std::string_view alq_pattern = "*.alq";

void write_screen_line(std::string_view text)
{
    text_writer& screen = text_writer::screen();
    screen.write(text);
    screen.end_line();
}

// Expands one directory entry, or skips it when its name is no sequence
// (then `named` tells whether the user typed it). Returns the exit code.
int expand_entry(std::string_view prefix, const std::string& entry, summary_file& seqstat, written_elf_files& written,
                 bool named, expansion_run& run)
{
    const std::string_view name = base_name(entry);
    if (!is_sequence_name(name)) {
        run.progress.make_room();
        write_screen_line(skipped_name_line(name));
        return named ? exit_code::not_found : exit_code::success;
    }
    // An empty summary: the start value is beyond the capacity.
    const bool skipped = expand_sequence(prefix, entry, seqstat.writer(), written, run).empty();
    seqstat.lines_done();
    return skipped ? exit_code::left_out : exit_code::success;
}

int worse(int code, int other) { return code == exit_code::success ? other : code; }

// A sequence of a run: a directory entry and the directory it is in.
struct sequence_job {
    std::string prefix;
    std::string entry;
};

// The current directory, read once: its .alq files (the sequences found
// there), and its .elf and .log files by their exact names, so that the
// sequences without an old .elf or .log (all of them on a first run) cost
// no look for it each.
struct current_listing {
    std::vector<std::string> alq_entries;
    std::set<std::string, std::less<>> old_files;
};

current_listing list_current_directory()
{
    const std::string elf_pattern = std::string("*") + std::string(elf_extension);
    const std::string log_pattern = std::string("*") + std::string(log_extension);
    std::vector<std::vector<std::string>> lists = search_current_directory({alq_pattern, elf_pattern, log_pattern});
    current_listing listing;
    listing.alq_entries = std::move(lists.front());
    for (std::size_t k = 1; k < lists.size(); ++k)
        for (std::string& entry : lists[k]) listing.old_files.insert(std::move(entry));
    return listing;
}

// What a sequence costs besides the bytes of its files, in those bytes: a
// sequence of 65,536 terms whose .alq holds a word for each (128 KiB) takes
// as long as about a hundred of the usual ones, so that it begins first.
constexpr std::uintmax_t work_per_sequence = 1024;

// The files whose sizes foretell the jobs' work: each job's .alq, and an
// old .elf (the longest sequences have both).
struct work_files {
    std::vector<std::string> files;
    std::vector<std::size_t> job_of_file;
};

work_files files_of_work(const std::vector<sequence_job>& jobs, const std::set<std::string, std::less<>>& old_files)
{
    work_files w;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        w.files.push_back(jobs[i].prefix + jobs[i].entry);
        w.job_of_file.push_back(i);
        std::string elf = std::string(base_name(jobs[i].entry)) + std::string(elf_extension);
        if (!old_files.contains(elf)) continue;
        w.files.push_back(std::move(elf));
        w.job_of_file.push_back(i);
    }
    return w;
}

// The work each job is likely to be, by the sizes of its files, looked at
// in the background while the run forks its workers.
class likely_work {
public:
    likely_work(const std::vector<sequence_job>& jobs, const std::set<std::string, std::less<>>& old_files, int workers)
        : likely_work(files_of_work(jobs, old_files), jobs.size(), workers)
    {}

    bool ready() const { return sizes_.ready(); }
    std::vector<std::uintmax_t> take()
    {
        const std::vector<std::uintmax_t> sizes = sizes_.take();
        std::vector<std::uintmax_t> work(jobs_, work_per_sequence);
        for (std::size_t f = 0; f < sizes.size(); ++f) work[job_of_file_[f]] += sizes[f];
        return work;
    }

private:
    likely_work(work_files w, std::size_t jobs, int workers)
        : job_of_file_(std::move(w.job_of_file)), jobs_(jobs), sizes_(std::move(w.files), workers)
    {}
    std::vector<std::size_t> job_of_file_;
    std::size_t jobs_;
    background_sizes sizes_;
};

// A failure ends a run; a sequence left out or not found does not.
bool ends_run(int code)
{
    return code != exit_code::success && code != exit_code::left_out && code != exit_code::not_found;
}

// Expands the jobs on run.workers processes, with the screen, seqstat.dat
// and every file as a run on one process leaves them.
int expand_in_parallel(const std::vector<sequence_job>& jobs, const std::set<std::string, std::less<>>& old_files,
                       summary_file& seqstat, expansion_run& run)
{
    text_writer& sink = seqstat.writer();
    sink.flush();
    text_writer::screen().flush();
    // Whether a sequence before it writes the same .elf: then it replaces
    // what that one wrote, as in a run on one process, and has no old file
    // to keep.
    std::vector<bool> written_before(jobs.size(), false);
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < jobs.size(); ++i) written_before[i] = !names.insert(base_name(jobs[i].entry)).second;
    likely_work work(jobs, old_files, run.workers);
    ordered_jobs parallel;
    plan_by_work(parallel, jobs.size(), run.workers, work);
    parallel.run_items = [&](const job_batch& items, const std::vector<int>& sides) {
        if (run.records) run.records->send_records_to(sides[1]);
        summary_file lines(sides[0]);
        written_elf_files written;
        int code = exit_code::success;
        for (std::size_t i = items.first; !ends_run(code) && item_is_mine(items, i); ++i) {
            if (written_before[i]) written.add(std::string(base_name(jobs[i].entry)) + std::string(elf_extension));
            code = worse(code, expand_entry(jobs[i].prefix, jobs[i].entry, lines, written, false, run));
            end_of_item();
        }
        lines.close();
        return code;
    };
    parallel.ends_run = ends_run;
    parallel.side_outputs.emplace_back([&](std::string_view bytes) {
        sink.write(bytes);
        if (!bytes.empty() && bytes.back() == '\n') seqstat.lines_done();
    });
    parallel.side_outputs.emplace_back([&](std::string_view bytes) {
        if (run.records) run.records->write_record_bytes(bytes);
    });
    run.listed_files = &old_files;
    const int code = run_ordered_jobs(parallel, run.workers);
    run.listed_files = nullptr;
    return code;
}

void add_jobs(std::string_view prefix, std::vector<std::string> entries, std::vector<sequence_job>& jobs)
{
    for (std::string& entry : entries) jobs.push_back({std::string(prefix), std::move(entry)});
}

void add_jobs_in_interval(std::string_view prefix, std::vector<std::string> entries, std::int32_t low,
                          std::int32_t high, std::vector<sequence_job>& jobs)
{
    for (std::string& entry : entries) {
        const std::string_view name = base_name(entry);
        if (!is_sequence_name(name) || start_value_in(name, low, high))
            jobs.push_back({std::string(prefix), std::move(entry)});
    }
}

// The .alq files of a directory ("" for the current one).
std::vector<std::string> alq_entries(std::string_view prefix)
{
    return search_directory(std::string(prefix) + std::string(alq_pattern));
}

int expand_directory(std::string_view prefix, summary_file& seqstat, written_elf_files& written, expansion_run& run)
{
    int code = exit_code::success;
    for (const std::string& entry : alq_entries(prefix))
        code = worse(code, expand_entry(prefix, entry, seqstat, written, false, run));
    return code;
}

int expand_directory_interval(std::string_view prefix, std::int32_t low, std::int32_t high, summary_file& seqstat,
                              written_elf_files& written, expansion_run& run)
{
    int code = exit_code::success;
    for (const std::string& entry : alq_entries(prefix)) {
        const std::string_view name = base_name(entry);
        if (!is_sequence_name(name) || start_value_in(name, low, high))
            code = worse(code, expand_entry(prefix, entry, seqstat, written, false, run));
    }
    return code;
}

}  // namespace

summary_file::summary_file(std::string path, bool append) : path_(std::move(path)), append_(append) {}

summary_file::summary_file(int fd)
    : append_(false), handed_over_(text_writer::for_descriptor(fd, std::string(seqstat_file)))
{}

text_writer& summary_file::writer()
{
    if (handed_over_) return *handed_over_;
    if (writer_) return *writer_;
    if (append_) {
        // Appending: each summary line goes out in one write to the end of
        // the file, so that runs at once in one directory keep every line.
        appended_ = owned_descriptor(open_for_appending(path_));
        handed_over_ = text_writer::for_descriptor(appended_.get(), path_);
        return *handed_over_;
    }
    writer_.emplace(path_);
    return *writer_;
}

void summary_file::lines_done()
{
    // Also a job's lines, so that a failure later in its batch loses none.
    if (handed_over_) handed_over_->flush();
}

void summary_file::close()
{
    if (handed_over_) handed_over_->flush();
    if (appended_.is_open()) appended_.close(path_);
    if (writer_) writer_->close();
}

int expand_all(summary_file& seqstat, expansion_run& run)
{
    seqstat.writer();
    if (run.workers > 1) {
        std::vector<sequence_job> jobs;
        add_jobs(sequence_directory, alq_entries(sequence_directory), jobs);
        current_listing here = list_current_directory();
        add_jobs(current_directory, std::move(here.alq_entries), jobs);
        return expand_in_parallel(jobs, here.old_files, seqstat, run);
    }
    written_elf_files written;
    const int code = expand_directory(sequence_directory, seqstat, written, run);
    return worse(code, expand_directory(current_directory, seqstat, written, run));
}

int expand_one(std::string_view name, summary_file& seqstat, expansion_run& run)
{
    const std::string_view stem = without_extension(name, alq_extension);
    const std::size_t slash = stem.rfind('/');
    const std::string_view directory = slash == std::string_view::npos ? std::string_view() : stem.substr(0, slash + 1);
    const std::string pattern = std::string(stem) + std::string(alq_extension);
    for (std::string_view place : {current_directory, sequence_directory}) {
        const std::vector<std::string> entries = search_directory(std::string(place) + pattern);
        if (!entries.empty()) {
            written_elf_files written;
            return expand_entry(std::string(place) + std::string(directory), entries.front(), seqstat, written, true,
                                run);
        }
    }
    write_screen_line("Sequence not found");
    return exit_code::not_found;
}

int expand_interval(std::string_view low_text, std::string_view high_text, summary_file& seqstat, expansion_run& run)
{
    std::int32_t low = 0, high = 0;
    if (!read_number_parameter(low_text, low) || !read_number_parameter(high_text, high)) {
        write_screen_line("Illegal parameter");
        return exit_code::usage;
    }
    if (low > high) std::swap(low, high);
    seqstat.writer();
    if (run.workers > 1) {
        std::vector<sequence_job> jobs;
        current_listing here = list_current_directory();
        add_jobs_in_interval(current_directory, std::move(here.alq_entries), low, high, jobs);
        add_jobs_in_interval(sequence_directory, alq_entries(sequence_directory), low, high, jobs);
        return expand_in_parallel(jobs, here.old_files, seqstat, run);
    }
    written_elf_files written;
    const int code = expand_directory_interval(current_directory, low, high, seqstat, written, run);
    return worse(code, expand_directory_interval(sequence_directory, low, high, seqstat, written, run));
}

}  // namespace seqgrow
