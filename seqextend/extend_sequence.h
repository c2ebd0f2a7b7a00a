#pragma once
// Extending one sequence: its known terms regenerated from the .alq (the
// .elf's and the journal's factors taken as checked hints), then new terms
// factored by the engines, each appended to the .alq and the .elf at once.

#include <cstdint>
#include <string>

#include "seqextend/run_limits.h"

namespace seqextend {

struct extension_result {
    std::string start;
    std::uint32_t last_index = 0;
    int digits = 0;
    std::uint32_t largest_index = 0;
    int largest_digits = 0;
    std::string last_term;
    std::string ending;  // one, cycle, to_index, digits, time, needs_nfs, index_limit, limit, unsplit
    std::uint32_t cycle_length = 0;
    std::uint32_t stop_index = 0;  // the last term computed (see record_line.h)
    std::string why;               // the summary's reason, e.g. "needs a number field sieve: C112 at index 873"
    int exit_code = 0;
};

// `name`: a start value, NAME.alq or NAME.elf.
extension_result extend_sequence(const std::string& name, const run_limits& limits);

}  // namespace seqextend
