#include "seqcheck/check_files.h"

#include <cstdint>
#include <new>
#include <string_view>

#include "formats/sequence_name.h"
#include "platform/directory_search.h"
#include "platform/file_sizes.h"
#include "platform/file_system.h"
#include "platform/ordered_jobs.h"
#include "platform/run_time_error.h"
#include "platform/text_file.h"
#include "seqcheck/command_line.h"
#include "seqcheck/report_text.h"
#include "seqcheck/sequence_checker.h"

using namespace platform;
using namespace numbers;
using namespace formats;

namespace seqcheck {

namespace {

constexpr std::string_view elf_pattern = "*.elf";

void write_line(std::string_view text)
{
    text_writer& screen = text_writer::screen();
    screen.write(text);
    screen.end_line();
}

// A file whose check runs out of memory (a line of many megabytes under a
// tight limit) ends the run with the heap-overflow error naming the file.
sequence_report checked_or_out_of_memory(const std::string& file, const problem_listing& listing);

}  // namespace

std::vector<std::string> named_files(const std::vector<std::string>& names)
{
    std::vector<std::string> files;
    for (const std::string& name : names) {
        std::string with_extension = name + std::string(elf_extension);
        files.push_back(!entry_exists(name) && entry_exists(with_extension) ? with_extension : name);
    }
    return files;
}

std::vector<std::string> elf_files_here()
{
    std::vector<std::string> files;
    for (std::string& entry : search_directory(elf_pattern))
        if (is_regular_file(entry)) files.push_back(std::move(entry));
    return files;
}

sequence_report check_elf_file(const std::string& path, const problem_listing& listing)
{
    text_reader elf{path};
    sequence_checker checker(listing);
    std::string text;
    while (elf.read_line(text)) checker.check_line(text);
    elf.close();
    return checker.finish();
}

namespace {

sequence_report checked_or_out_of_memory(const std::string& file, const problem_listing& listing)
{
    try {
        return check_elf_file(file, listing);
    } catch (const std::bad_alloc&) {
        run_time_error(exit_out_of_memory, file, "out of memory");
    }
}

// Checks one file and writes its lines; whether it is free of errors.
bool check_and_show(const std::string& file, const check_output& output)
{
    problem_listing listing;
    if (output.list_all) listing = [&file](const check_problem& p) { write_line(problem_line(file, p)); };
    sequence_report report = checked_or_out_of_memory(file, listing);
    write_line(output.format ? verdict_line(*output.format, file, report) : summary_line(file, report));
    return report.ok();
}

// The files on output.workers processes, in batches of consecutive ones by
// their size; each batch's exit code says whether its files had errors.
int check_in_parallel(const std::vector<std::string>& files, const check_output& output)
{
    background_sizes sizes(files, output.workers);
    text_writer::screen().flush();
    ordered_jobs parallel;
    plan_by_work(parallel, files.size(), output.workers, sizes);
    // The size of a file foretells its time well, and each takes long.
    parallel.long_item = 0;
    parallel.run_items = [&](const job_batch& items, const std::vector<int>&) {
        int code = exit_code::success;
        for (std::size_t i = items.first; item_is_mine(items, i); ++i)
            if (!check_and_show(files[i], output)) code = exit_code::data_fault;
        return code;
    };
    parallel.ends_run = [](int code) { return code != exit_code::success && code != exit_code::data_fault; };
    return run_ordered_jobs(parallel, output.workers);
}

}  // namespace

int check_files(const std::vector<std::string>& files, const check_output& output)
{
    if (output.format == verdict_format::tsv) write_line(verdict_tsv_header());
    if (output.workers > 1 && files.size() > 1) {
        const int code = check_in_parallel(files, output);
        text_writer::screen().flush();
        return code;
    }
    int code = exit_code::success;
    for (const std::string& file : files)
        if (!check_and_show(file, output)) code = exit_code::data_fault;
    text_writer::screen().flush();
    return code;
}

}  // namespace seqcheck
