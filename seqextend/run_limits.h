#pragma once
// What the command line asks of a run, and the reading of its values.

#include <cstdint>
#include <optional>
#include <string_view>

#include "seqextend/factor_term.h"

namespace seqextend {

struct progress_post;

struct run_limits {
    std::optional<std::uint32_t> to_index;
    std::optional<int> digits;
    std::optional<double> seconds;
    factoring_rules rules;
    bool quiet = false;
    // A progress line on standard error, where that is a terminal.
    bool progress = false;
    // In a job of a parallel run: where the job posts its progress for the
    // run to draw (null: the job draws nothing).
    progress_post* post = nullptr;
};

// A duration: a number of seconds, or a number followed by s, m, h or d.
// Empty for anything else (also zero or a negative).
std::optional<double> read_duration(std::string_view text);
// A whole number from `low` to `high`; empty for anything else.
std::optional<std::uint64_t> read_count(std::string_view text, std::uint64_t low, std::uint64_t high);

}  // namespace seqextend
