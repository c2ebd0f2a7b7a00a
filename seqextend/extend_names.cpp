#include "seqextend/extend_names.h"

#include <cstdio>

#include "platform/ordered_jobs.h"
#include "platform/run_time_error.h"
#include "seqextend/extend_sequence.h"
#include "seqextend/progress_board.h"
#include "seqextend/record_line.h"

using namespace platform;
using namespace formats;

namespace seqextend {

namespace {

void print_summary(const extension_result& r)
{
    std::printf("%s: index %u, %d digits: %s\n", r.start.c_str(), r.last_index, r.digits, r.why.c_str());
}

// One sequence with its summary line or record; its exit code.
int extend_and_tell(const std::string& name, const run_limits& limits, const run_output& output)
{
    const extension_result r = extend_sequence(name, limits);
    if (r.exit_code != exit_code::success && r.start.empty()) return r.exit_code;
    if (output.records)
        std::printf("%s\n", record_line(*output.records, r).c_str());
    else if (!output.quiet)
        print_summary(r);
    std::fflush(stdout);
    return r.exit_code;
}

// The codes a sequence ends with while the run goes on to the next: a
// sequence left out, not found or not to be extended. Anything else (a data
// fault, a failed file operation) ends a run on one process at once.
bool ends_run(int code)
{
    return code != exit_code::success && code != exit_code::left_out && code != exit_code::not_found &&
           code != exit_code::usage;
}

int extend_in_parallel(const std::vector<std::string>& names, const run_limits& limits, const run_output& output,
                       int workers)
{
    std::fflush(stdout);
    progress_board board(names, limits.progress);
    ordered_jobs parallel;
    parallel.count = names.size();
    parallel.run = [&](std::size_t job, const std::vector<int>&) {
        run_limits own = limits;
        own.post = board.post(job);
        return extend_and_tell(names[job], own, output);
    };
    parallel.ends_run = ends_run;
    parallel.around_screen_output = [&](const std::function<void()>& write) { board.around_output(write); };
    return run_ordered_jobs(parallel, workers);
}

}  // namespace

int extend_names(const std::vector<std::string>& names, const run_limits& limits, const run_output& output, int workers)
{
    if (workers > 1 && names.size() > 1) return extend_in_parallel(names, limits, output, workers);
    int exit_status = exit_code::success;
    for (const std::string& name : names) {
        const int code = extend_and_tell(name, limits, output);
        if (exit_status == exit_code::success) exit_status = code;
    }
    return exit_status;
}

}  // namespace seqextend
