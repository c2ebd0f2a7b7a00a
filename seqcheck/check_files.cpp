#include "seqcheck/check_files.h"

#include <new>
#include <string_view>

#include "platform/directory_search.h"
#include "platform/file_system.h"
#include "platform/run_time_error.h"
#include "platform/text_file.h"
#include "seqcheck/command_line.h"
#include "seqcheck/report_text.h"
#include "seqcheck/sequence_checker.h"

namespace {

constexpr std::string_view elf_pattern = "*.elf";
constexpr std::string_view elf_extension = ".elf";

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
        if (is_regular_file(entry))
            files.push_back(std::move(entry));
    return files;
}

sequence_report check_elf_file(const std::string& path, const problem_listing& listing)
{
    text_reader elf{path};
    sequence_checker checker(listing);
    std::string text;
    while (elf.read_line(text))
        checker.check_line(text);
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

}  // namespace

int check_files(const std::vector<std::string>& files, const check_output& output)
{
    int code = exit_all_ok;
    if (output.format == verdict_format::tsv)
        write_line(verdict_tsv_header());
    for (const std::string& file : files) {
        problem_listing listing;
        if (output.list_all)
            listing = [&file](const check_problem& p) { write_line(problem_line(file, p)); };
        sequence_report report = checked_or_out_of_memory(file, listing);
        write_line(output.format ? verdict_line(*output.format, file, report) : summary_line(file, report));
        if (!report.ok())
            code = exit_errors_found;
    }
    text_writer::screen().flush();
    return code;
}
