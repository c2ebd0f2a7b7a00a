#pragma once
// The sequences of a run, one after another or several at once, with what
// the user sees (summary lines or records, notes) in the order of the names.

#include <optional>
#include <string>
#include <vector>

#include "formats/sequence_record.h"
#include "seqextend/run_limits.h"

namespace seqextend {

struct run_output {
    // A record per sequence in place of the summary lines.
    std::optional<formats::record_format> records;
    bool quiet = false;
};

// Extends every named sequence, on up to `workers` processes at once when
// there are several; returns the run's exit code: that of a failure that
// ends the run, else the first code other than 0 in the names' order, or 0.
int extend_names(const std::vector<std::string>& names, const run_limits& limits, const run_output& output,
                 int workers);

}  // namespace seqextend
