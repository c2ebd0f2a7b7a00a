#include "seqcheck/check_files.h"

#include <string_view>

#include "platform/directory_search.h"
#include "platform/file_system.h"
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

sequence_report check_elf_file(const std::string& path)
{
    text_reader elf{path};
    sequence_checker checker;
    std::string text;
    while (elf.read_line(text))
        checker.check_line(text);
    elf.close();
    return checker.finish();
}

int check_files(const std::vector<std::string>& files, bool list_all)
{
    int code = exit_all_ok;
    for (const std::string& file : files) {
        sequence_report report = check_elf_file(file);
        write_line(summary_line(file, report));
        if (list_all)
            for (const std::string& line : problem_lines(report))
                write_line(line);
        if (!report.ok())
            code = exit_errors_found;
    }
    text_writer::screen().flush();
    return code;
}
