#include "seqpack/pack_sequences.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/sequence_name.h"
#include "platform/console.h"
#include "platform/directory_search.h"
#include "platform/number_parameter.h"
#include "platform/run_time_error.h"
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
        return files_.empty() ? exit_code::success : exit_code::left_out;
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
        if (quiet)
            discard_.emplace(discarding_device());
    }
    ~display_place()
    {
        if (discard_)
            discard_->close();
    }
    display_place(const display_place&) = delete;
    display_place& operator=(const display_place&) = delete;

    text_writer& writer() { return discard_ ? *discard_ : text_writer::screen(); }
    bool terminal() const { return !discard_ && screen_is_terminal(); }
    bool quiet() const { return discard_.has_value(); }

private:
    std::optional<text_writer> discard_;
};

// One parameter: that file, found by no search.
int pack_named(const std::string& name, display_place& place, index_display& display, left_out_lines& left_out)
{
    text_writer& screen = text_writer::screen();
    const std::string_view stem = without_extension(name, elf_extension);
    const std::string_view base = file_part(stem);
    if (!place.quiet())
        screen.end_line();
    if (!is_sequence_name(base)) {
        write_line(screen, skipped_name_line(base));
        return exit_code::not_found;
    }
    const std::string elf_name = stem.size() < name.size() ? name : name + std::string(elf_extension);
    convert(elf_name, stem, display, left_out);
    return left_out.report(screen);
}

}  // namespace

int pack_sequences(const std::vector<std::string>& parameters, bool quiet)
{
    text_writer& screen = text_writer::screen();
    display_place place(quiet);
    index_display display(place.writer(), place.terminal(), display_time_now);
    left_out_lines left_out;

    if (parameters.size() > interval_parameters) {
        write_line(screen, illegal_count);
        return exit_code::usage;
    }
    if (parameters.size() == 1)
        return pack_named(parameters[0], place, display, left_out);

    std::int32_t lower = default_lower_bound;
    std::int32_t upper = default_upper_bound;
    if (parameters.size() == interval_parameters) {
        if (!read_number_parameter(parameters[0], lower) || !read_number_parameter(parameters[1], upper)) {
            write_line(screen, illegal_parameter);
            return exit_code::usage;
        }
    }
    if (!quiet)
        screen.end_line();

    const std::vector<std::string> elf_files = search_directory(elf_pattern);
    const alq_names alq_files;
    for (const std::string& entry : elf_files) {
        // The search matched the extension, in any case.
        std::string_view base = std::string_view(entry).substr(0, entry.size() - elf_extension.size());
        if (!is_sequence_name(base))
            write_line(screen, skipped_name_line(base));
        else if (start_value_in(base, lower, upper))
            convert(entry, base, display, left_out, alq_files.listing(base));
    }
    return left_out.report(screen);
}
