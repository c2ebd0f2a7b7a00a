// seqcheck: verifies aliquot sequences in .elf files, line by line.

#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_options.h"
#include "platform/text_file.h"
#include "platform/write_signals.h"
#include "seqcheck/check_files.h"
#include "seqcheck/command_line.h"

using namespace platform;
using namespace numbers;
using namespace seqcheck;

namespace {

void show_lines(const std::vector<std::string_view>& lines)
{
    text_writer& screen = text_writer::screen();
    screen.write_lines(lines);
    screen.flush();
}

void complain(const std::string& problem) { std::fprintf(stderr, "seqcheck: %s\n", problem.c_str()); }

int check(int argc, char** argv)
{
    std::vector<std::string_view> parameters(argv + 1, argv + argc);
    command c = read_command_line(parameters);
    switch (c.kind) {
        case command_kind::help: show_lines(help_lines()); return exit_code::success;
        case command_kind::version: show_lines({version_line()}); return exit_code::success;
        case command_kind::wrong_usage:
            report_usage_problem("seqcheck", c.problem, usage_line);
            return exit_code::usage;
        case command_kind::check: break;
    }
    std::vector<std::string> files = c.files.empty() ? elf_files_here() : named_files(c.files);
    if (files.empty()) {
        complain("no .elf files in the current directory");
        return exit_code::success;
    }
    return check_files(files, {c.list_all, c.format, c.workers});
}

}  // namespace

// Memory that runs out (a huge line, a tight ulimit) ends the run with a
// message and the DOS run-time error of a heap overflow, not an abort.
int main(int argc, char** argv)
{
    refuse_writes_without_signals();
    try {
        return check(argc, argv);
    } catch (const std::bad_alloc&) {
        try {
            text_writer::screen().flush();  // what was checked before stays shown
        } catch (const std::bad_alloc&) {}
        std::fprintf(stderr, "Run-time error %d: out of memory\n", exit_out_of_memory);
        return exit_out_of_memory;
    }
}
