#include "seqgrow/sequence_discovery.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/sequence_name.h"
#include "platform/byte_reader.h"
#include "platform/directory_search.h"
#include "platform/number_parameter.h"
#include "platform/run_time_error.h"
#include "seqgrow/expand_sequence.h"

namespace {

constexpr std::string_view alq_pattern = "*.alq";
constexpr std::string_view alq_extension = ".alq";
constexpr std::size_t read_piece = 65536;

void write_screen_line(std::string_view text) {
    text_writer& screen = text_writer::screen();
    screen.write(text);
    screen.end_line();
}

// What the file at path holds, or nothing when there is no regular file.
std::string old_contents(const std::string& path) {
    byte_reader old{path, byte_reader::only_regular_file{}};
    std::string contents;
    if (!old.is_open()) return contents;
    std::string piece(read_piece, '\0');
    while (const std::size_t n = old.read(piece.data(), piece.size())) contents.append(piece, 0, n);
    old.close();
    return contents;
}

// Expands one directory entry, or skips it when its name is no sequence
// (then `named` tells whether the user typed it). Returns the exit code.
int expand_entry(std::string_view prefix, const std::string& entry, summary_file& seqstat,
                 written_elf_files& written, bool named, expansion_run& run) {
    const std::string_view name = base_name(entry);
    if (!is_sequence_name(name)) {
        run.progress.make_room();
        write_screen_line(skipped_name_line(name));
        return named ? exit_code::not_found : exit_code::success;
    }
    // An empty summary: the start value is beyond the capacity.
    return expand_sequence(prefix, entry, seqstat.writer(), written, run).empty() ? exit_code::left_out
                                                                              : exit_code::success;
}

int worse(int code, int other) { return code == exit_code::success ? other : code; }

int expand_directory(std::string_view prefix, summary_file& seqstat, written_elf_files& written,
                     expansion_run& run) {
    int code = exit_code::success;
    for (const std::string& entry : search_directory(std::string(prefix) + std::string(alq_pattern)))
        code = worse(code, expand_entry(prefix, entry, seqstat, written, false, run));
    return code;
}

int expand_directory_interval(std::string_view prefix, std::int32_t low, std::int32_t high, summary_file& seqstat,
                              written_elf_files& written, expansion_run& run) {
    int code = exit_code::success;
    for (const std::string& entry : search_directory(std::string(prefix) + std::string(alq_pattern))) {
        const std::string_view name = base_name(entry);
        if (!is_sequence_name(name) || start_value_in(name, low, high))
            code = worse(code, expand_entry(prefix, entry, seqstat, written, false, run));
    }
    return code;
}

}  // namespace

summary_file::summary_file(std::string path, bool append) : path_(std::move(path)), append_(append) {}

text_writer& summary_file::writer() {
    if (writer_) return *writer_;
    // Appending: the old lines are written back first, byte for byte.
    const std::string kept = append_ ? old_contents(path_) : std::string();
    writer_.emplace(path_);
    if (!kept.empty()) {
        writer_->write(kept);
        writer_->flush();
    }
    return *writer_;
}

void summary_file::close() {
    if (writer_) writer_->close();
}

int expand_all(summary_file& seqstat, expansion_run& run) {
    seqstat.writer();
    written_elf_files written;
    const int code = expand_directory(sequence_directory, seqstat, written, run);
    return worse(code, expand_directory(current_directory, seqstat, written, run));
}

int expand_one(std::string_view name, summary_file& seqstat, expansion_run& run) {
    const std::string_view stem = without_extension(name, alq_extension);
    const std::size_t slash = stem.rfind('/');
    const std::string_view directory = slash == std::string_view::npos ? std::string_view() : stem.substr(0, slash + 1);
    const std::string pattern = std::string(stem) + std::string(alq_extension);
    for (std::string_view place : {current_directory, sequence_directory}) {
        const std::vector<std::string> entries = search_directory(std::string(place) + pattern);
        if (!entries.empty()) {
            written_elf_files written;
            return expand_entry(std::string(place) + std::string(directory), entries.front(), seqstat, written, true, run);
        }
    }
    write_screen_line("Sequence not found");
    return exit_code::not_found;
}

int expand_interval(std::string_view low_text, std::string_view high_text, summary_file& seqstat,
                    expansion_run& run) {
    std::int32_t low = 0, high = 0;
    if (!read_number_parameter(low_text, low) || !read_number_parameter(high_text, high)) {
        write_screen_line("Illegal parameter");
        return exit_code::usage;
    }
    if (low > high) std::swap(low, high);
    seqstat.writer();
    written_elf_files written;
    const int code = expand_directory_interval(current_directory, low, high, seqstat, written, run);
    return worse(code, expand_directory_interval(sequence_directory, low, high, seqstat, written, run));
}
