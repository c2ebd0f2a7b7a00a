#include "seqpack/pack_sequences.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/directory_search.h"
#include "platform/number_parameter.h"
#include "platform/text_file.h"
#include "seqpack/elf_to_alq.h"
#include "seqpack/index_display.h"

namespace {

constexpr std::int32_t default_lower_bound = 0;
constexpr std::int32_t default_upper_bound = 100000000;
constexpr std::string_view elf_pattern = "*.elf";
constexpr std::string_view alq_pattern = "*.alq";
constexpr std::string_view elf_extension = ".elf";
constexpr std::string_view alq_extension = ".alq";
constexpr std::string_view illegal_parameter = "Illegal parameter";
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
        if (lines > 0)
            files_.push_back({std::string(elf_name), lines});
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
        return files_.empty() ? 0 : exit_lines_not_stored;
    }

private:
    struct file_count {
        std::string elf_name;
        std::uint64_t lines;
    };
    std::vector<file_count> files_;
};

void convert(std::string_view elf_name, std::string_view base_name, index_display& display,
             left_out_lines& left_out, alq_listing listing = alq_listing::unknown)
{
    display.begin(base_name);
    left_out.add(elf_name,
                 elf_to_alq(elf_name, std::string(base_name) + std::string(alq_extension), display, listing));
    display.end();
}

// Which .alq files the directory holds, by name.
class alq_names {
public:
    alq_names() : names_(search_directory(alq_pattern))
    {
        std::sort(names_.begin(), names_.end());
    }

    alq_listing listing(std::string_view base_name) const
    {
        const std::string name = std::string(base_name) + std::string(alq_extension);
        return std::binary_search(names_.begin(), names_.end(), name) ? alq_listing::listed
                                                                        : alq_listing::not_listed;
    }

private:
    std::vector<std::string> names_;
};

std::int32_t start_value(std::string_view base_name)
{
    std::int32_t value = 0;
    if (!read_number_parameter(base_name, value))
        value = 0;
    return value;
}

}  // namespace

int pack_sequences(const std::vector<std::string>& parameters)
{
    text_writer& screen = text_writer::screen();
    index_display display(screen, screen_is_terminal());
    left_out_lines left_out;

    if (parameters.size() == 1) {
        screen.end_line();
        const std::string& name = parameters[0];
        convert(name + std::string(elf_extension), name, display, left_out);
        return left_out.report(screen);
    }

    std::int32_t lower = default_lower_bound;
    std::int32_t upper = default_upper_bound;
    if (parameters.size() >= 2) {
        if (!read_number_parameter(parameters[0], lower) || !read_number_parameter(parameters[1], upper)) {
            screen.write(illegal_parameter);
            screen.end_line();
            return 0;
        }
    }
    screen.end_line();

    const std::vector<std::string> elf_files = search_directory(elf_pattern);
    const alq_names alq_files;
    for (const std::string& entry : elf_files) {
        // The search matched the extension, in any case.
        std::string_view base = std::string_view(entry).substr(0, entry.size() - elf_extension.size());
        std::int32_t value = start_value(base);
        if (lower <= value && value <= upper)
            convert(entry, base, display, left_out, alq_files.listing(base));
    }
    return left_out.report(screen);
}
