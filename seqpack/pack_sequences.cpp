#include "seqpack/pack_sequences.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/sequence_name.h"
#include "platform/console.h"
#include "platform/directory_search.h"
#include "platform/file_sizes.h"
#include "platform/file_system.h"
#include "platform/name_gate.h"
#include "platform/number_parameter.h"
#include "platform/ordered_jobs.h"
#include "platform/run_time_error.h"
#include "platform/text_file.h"
#include "seqpack/elf_to_alq.h"
#include "seqpack/index_display.h"

using namespace platform;
using namespace formats;

namespace seqpack {

namespace {

constexpr std::int32_t default_lower_bound = 0;
constexpr std::int32_t default_upper_bound = 100000000;
constexpr std::string_view elf_pattern = "*.elf";
constexpr std::string_view alq_pattern = "*.alq";
constexpr std::size_t interval_parameters = 2;
constexpr std::string_view illegal_parameter = "Illegal parameter";
constexpr std::string_view illegal_count = "Illegal number of parameters. Program stopped.";
// "   *** 564.elf: 12 lines not stored."
constexpr std::string_view count_line_begin = "   *** ";
constexpr std::string_view count_line_name_end = ": ";
constexpr std::string_view one_line_not_stored = " line not stored.";
constexpr std::string_view lines_not_stored = " lines not stored.";

// The files whose conversion left lines out, in the order converted; the
// count line of each ends the run.
class left_out_lines {
public:
    void add(std::string_view elf_name, std::uint64_t lines)
    {
        if (lines > 0) files_.push_back({std::string(elf_name), lines});
    }

    // Writes the count lines and gives the run's exit code.
    int report(text_writer& screen) const
    {
        for (const file_count& file : files_) {
            screen.write(count_line_begin);
            screen.write(file.elf_name);
            screen.write(count_line_name_end);
            screen.write(std::to_string(file.lines));
            screen.write(file.lines == 1 ? one_line_not_stored : lines_not_stored);
            screen.end_line();
        }
        return files_.empty() ? exit_code::success : exit_code::left_out;
    }

    // The counts as lines "<count><separator><elf name>", for the run that
    // reports them; and such lines taken back, in their order.
    void send(text_writer& out, char separator) const
    {
        for (const file_count& file : files_) {
            out.write(std::to_string(file.lines));
            out.write(separator);
            out.write(file.elf_name);
            out.end_line();
        }
    }
    void receive(std::string_view lines, char separator)
    {
        while (!lines.empty()) {
            const std::size_t end = lines.find('\n');
            std::string_view line = lines.substr(0, end);
            lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            const std::size_t gap = line.find(separator);
            if (gap == std::string_view::npos) continue;
            add(line.substr(gap + 1), std::stoull(std::string(line.substr(0, gap))));
        }
    }

private:
    struct file_count {
        std::string elf_name;
        std::uint64_t lines;
    };
    std::vector<file_count> files_;
};

void convert(std::string_view elf_name, std::string_view base_name, index_display& display, left_out_lines& left_out,
             alq_listing listing = alq_listing::unknown)
{
    display.begin(base_name);
    left_out.add(elf_name, elf_to_alq(elf_name, std::string(base_name) + std::string(alq_extension), display, listing));
    display.end();
}

// Which .alq files the directory holds, by name. Sorted on the first look:
// in a parallel run, by each worker as its first job begins, rather than
// by the run before it can fork any.
class alq_names {
public:
    explicit alq_names(std::vector<std::string> names) : names_(std::move(names)) {}

    alq_listing listing(std::string_view base_name) const
    {
        if (!sorted_) {
            std::sort(names_.begin(), names_.end());
            sorted_ = true;
        }
        const std::string name = std::string(base_name) + std::string(alq_extension);
        return std::binary_search(names_.begin(), names_.end(), name) ? alq_listing::listed : alq_listing::not_listed;
    }

private:
    mutable std::vector<std::string> names_;
    mutable bool sorted_ = false;
};

void write_line(text_writer& screen, std::string_view text)
{
    screen.write(text);
    screen.end_line();
}

// Where the running display goes: the screen, or for a quiet run nowhere.
class display_place {
public:
    explicit display_place(bool quiet)
    {
        if (quiet) discard_.emplace(discarding_device());
    }
    ~display_place()
    {
        if (discard_) discard_->close();
    }
    display_place(const display_place&) = delete;
    display_place& operator=(const display_place&) = delete;

    text_writer& writer() { return discard_ ? *discard_ : text_writer::screen(); }
    bool terminal() const { return !discard_ && screen_is_terminal(); }
    bool quiet() const { return discard_.has_value(); }

private:
    std::optional<text_writer> discard_;
};

// The search matched the extension, in any case.
std::string_view entry_base(const std::string& entry)
{
    return std::string_view(entry).substr(0, entry.size() - elf_extension.size());
}

// One entry of a search: skipped, left alone or converted.
void pack_entry(const std::string& entry, const alq_names& alq_files, std::int32_t lower, std::int32_t upper,
                index_display& display, left_out_lines& left_out)
{
    const std::string_view base = entry_base(entry);
    if (!is_sequence_name(base))
        write_line(text_writer::screen(), skipped_name_line(base));
    else if (start_value_in(base, lower, upper))
        convert(entry, base, display, left_out, alq_files.listing(base));
}

// A line of a job's side output: the lines a file left out, and its name.
constexpr char count_separator = ' ';

// The entries on `workers` processes, in batches of consecutive ones by the
// size of the .elf; the files left out come back as "<count> <name>" lines.
void pack_in_parallel(const std::vector<std::string>& entries, const alq_names& alq_files, std::int32_t lower,
                      std::int32_t upper, display_place& place, left_out_lines& left_out, int workers)
{
    background_sizes sizes(entries, workers);
    std::string counts;
    ordered_jobs parallel;
    plan_by_work(parallel, entries.size(), workers, sizes);
    parallel.run_items = [&](const job_batch& items, const std::vector<int>& sides) {
        index_display display(place.writer(), false, display_time_now);
        left_out_lines mine;
        for (std::size_t i = items.first; item_is_mine(items, i); ++i) {
            pack_entry(entries[i], alq_files, lower, upper, display, mine);
            end_of_item();
        }
        const std::unique_ptr<text_writer> side = text_writer::for_descriptor(sides[0], "the run");
        mine.send(*side, count_separator);
        side->flush();
        return exit_code::success;
    };
    parallel.ends_run = [](int code) { return code != exit_code::success; };
    parallel.side_outputs.emplace_back([&](std::string_view bytes) { counts.append(bytes); });
    const int code = run_ordered_jobs(parallel, workers);
    left_out.receive(counts, count_separator);
    if (code != exit_code::success) {
        text_writer::screen().flush();
        std::exit(code);
    }
}

// One parameter: that file, found by no search.
int pack_named(const std::string& name, display_place& place, index_display& display, left_out_lines& left_out)
{
    text_writer& screen = text_writer::screen();
    const std::string_view stem = without_extension(name, elf_extension);
    const std::string_view base = file_part(stem);
    if (!place.quiet()) screen.end_line();
    if (!is_sequence_name(base)) {
        write_line(screen, skipped_name_line(base));
        return exit_code::not_found;
    }
    const std::string elf_name = stem.size() < name.size() ? name : name + std::string(elf_extension);
    convert(elf_name, stem, display, left_out);
    return left_out.report(screen);
}

}  // namespace

int pack_sequences(const std::vector<std::string>& parameters, bool quiet, int workers)
{
    text_writer& screen = text_writer::screen();
    display_place place(quiet);
    index_display display(place.writer(), place.terminal(), display_time_now);
    left_out_lines left_out;

    if (parameters.size() > interval_parameters) {
        write_line(screen, illegal_count);
        return exit_code::usage;
    }
    if (parameters.size() == 1) return pack_named(parameters[0], place, display, left_out);

    std::int32_t lower = default_lower_bound;
    std::int32_t upper = default_upper_bound;
    if (parameters.size() == interval_parameters) {
        if (!read_number_parameter(parameters[0], lower) || !read_number_parameter(parameters[1], upper)) {
            write_line(screen, illegal_parameter);
            return exit_code::usage;
        }
    }
    if (!quiet) screen.end_line();

    // The .elf and the .alq files in one reading of the directory.
    std::vector<std::vector<std::string>> listed = search_current_directory({elf_pattern, alq_pattern});
    const std::vector<std::string> elf_files = std::move(listed[0]);
    const alq_names alq_files(std::move(listed[1]));
    if (workers > 1) {
        pack_in_parallel(elf_files, alq_files, lower, upper, place, left_out, workers);
        return left_out.report(screen);
    }
    for (const std::string& entry : elf_files) pack_entry(entry, alq_files, lower, upper, display, left_out);
    return left_out.report(screen);
}

}  // namespace seqpack
