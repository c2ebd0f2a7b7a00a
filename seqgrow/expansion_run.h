#pragma once
// What one run of seqgrow asks of every expansion besides the files: how a
// sequence may end, where its result is reported, and the progress line.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "formats/sequence_record.h"
#include "platform/console.h"
#include "seqgrow/progress_line.h"

namespace seqgrow {

struct expansion_run {
    // Ends a sequence at the first term equal to one of the terms before it
    // (seqgrow/cycle_watch.h), not only at the designed cycle values.
    bool stop_at_cycle = false;
    // Records on standard output in place of the summary lines; `records`
    // is where they go and is set whenever `format` is.
    std::optional<formats::record_format> format;
    platform::records_on_screen* records = nullptr;
    progress_line& progress;
    // The sequences begun so far in the run, for the progress line.
    std::size_t begun = 0;
    // How many sequences may be expanded at once (-j): each in a process of
    // its own, with everything the user sees as with one
    // (platform/ordered_jobs.h).
    int workers = 1;
    // In a job of a parallel run: the .elf and .log files that the run's one
    // listing of the current directory found (null: none listed). A file not
    // among them is taken to be absent without a look for it; a wrong guess
    // is found when the new file takes the name.
    const std::set<std::string, std::less<>>* listed_files = nullptr;

    bool listed_absent(std::string_view name) const { return listed_files != nullptr && !listed_files->contains(name); }
};

}  // namespace seqgrow
