#pragma once
// Choosing the sequences to expand: .alq files in the current directory and
// in its subdirectory seqs/, found in natural order of their names. Each
// routine is one run: a sequence found in both places writes the same .elf
// twice, and the second expansion replaces the first one's file as it is.
//
// A file whose base name is no sequence (formats/sequence_name.h) is skipped
// with a line on the screen and nothing written for it. Each routine returns
// the run's exit code: exit_code::left_out when a start value beyond the
// capacity was skipped, the codes named below, or else exit_code::success.
// `run` says how each sequence is expanded and reported (expansion_run.h).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/owned_descriptor.h"
#include "platform/text_file.h"
#include "seqgrow/expansion_run.h"

namespace seqgrow {

constexpr std::string_view current_directory = "";
constexpr std::string_view sequence_directory = "seqs/";
constexpr std::string_view seqstat_file = "seqstat.dat";

// seqstat.dat, the summary lines of a run. It is opened only once a run of
// sequences begins, so that the help, the version, a usage error and a
// sequence not found leave the file of an earlier run alone. It is then
// emptied, or, to append, keeps what it holds and the new lines go behind,
// each sequence's in one write to the end of the file (O_APPEND), so that
// runs at once in one directory keep every line, whole.
class summary_file {
public:
    summary_file(std::string path, bool append);
    // The summary lines of one sequence of a parallel run, on their way to
    // the run's seqstat.dat through `fd`.
    explicit summary_file(int fd);
    summary_file(const summary_file&) = delete;
    summary_file& operator=(const summary_file&) = delete;

    // The file, opened on the first call.
    platform::text_writer& writer();
    // Closes the file if it was opened.
    void close();
    // The lines of a sequence are complete: when appending (or in a job of
    // a parallel run), they go out now, in one write.
    void lines_done();

private:
    std::string path_;
    bool append_;
    std::optional<platform::text_writer> writer_;
    // The file opened for appending, which handed_over_ writes to (declared
    // first, so that it is closed after the writer is gone).
    platform::owned_descriptor appended_;
    std::unique_ptr<platform::text_writer> handed_over_;
};

// Every sequence in seqs/, then every one in the current directory.
int expand_all(summary_file& seqstat, expansion_run& run);

// The first sequence matching name (wildcards allowed; a final ".alq" is
// the extension, "276.alq" names 276) in the current directory, or else in
// seqs/. "Sequence not found" when there is none, and a name that is no
// sequence: exit_code::not_found. A directory part of name is kept as part
// of the prefix.
int expand_one(std::string_view name, summary_file& seqstat, expansion_run& run);

// Every sequence whose start value lies in [low, high] (the bounds in either
// order), in the current directory and then in seqs/. "Illegal parameter"
// and exit_code::usage when a bound is not a number.
int expand_interval(std::string_view low_text, std::string_view high_text, summary_file& seqstat, expansion_run& run);

}  // namespace seqgrow
