#include "seqgrow/sequence_discovery.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/directory_search.h"
#include "platform/number_parameter.h"
#include "seqgrow/expand_sequence.h"

namespace {

constexpr std::string_view alq_pattern = "*.alq";

void write_screen_line(std::string_view text) {
    text_writer& screen = text_writer::screen();
    screen.write(text);
    screen.end_line();
}

void expand_directory(std::string_view prefix, text_writer& seqstat, written_elf_files& written) {
    for (const std::string& entry : search_directory(std::string(prefix) + std::string(alq_pattern)))
        expand_sequence(prefix, entry, seqstat, written);
}

void expand_directory_interval(std::string_view prefix, std::int32_t low, std::int32_t high, text_writer& seqstat,
                               written_elf_files& written) {
    for (const std::string& entry : search_directory(std::string(prefix) + std::string(alq_pattern))) {
        std::int32_t value = 0;
        if (read_number_parameter(base_name(entry), value) && low <= value && value <= high)
            expand_sequence(prefix, entry, seqstat, written);
    }
}

}  // namespace

void expand_all(text_writer& seqstat) {
    written_elf_files written;
    expand_directory(sequence_directory, seqstat, written);
    expand_directory(current_directory, seqstat, written);
}

void expand_one(std::string_view name, text_writer& seqstat) {
    const std::size_t slash = name.rfind('/');
    const std::string_view directory = slash == std::string_view::npos ? std::string_view() : name.substr(0, slash + 1);
    const std::string pattern = std::string(name) + ".alq";
    for (std::string_view place : {current_directory, sequence_directory}) {
        const std::vector<std::string> entries = search_directory(std::string(place) + pattern);
        if (!entries.empty()) {
            written_elf_files written;
            expand_sequence(std::string(place) + std::string(directory), entries.front(), seqstat, written);
            return;
        }
    }
    write_screen_line("Sequence not found");
}

bool expand_interval(std::string_view low_text, std::string_view high_text, text_writer& seqstat) {
    std::int32_t low = 0, high = 0;
    if (!read_number_parameter(low_text, low) || !read_number_parameter(high_text, high)) {
        write_screen_line("Illegal parameter");
        return false;
    }
    if (low > high) std::swap(low, high);
    written_elf_files written;
    expand_directory_interval(current_directory, low, high, seqstat, written);
    expand_directory_interval(sequence_directory, low, high, seqstat, written);
    return true;
}
