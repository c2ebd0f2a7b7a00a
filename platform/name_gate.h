#pragma once
// The gate before a job changes a name in a directory. Jobs that run side by
// side (platform/ordered_jobs.h) compute into temporary files of their own
// and keep the name changes (a file renamed over its real name, a backup
// name) until every job before them in the run's order has finished; then
// they make them, in the order they were asked for. A run on several
// processes so leaves the files of a run on one: the same contents, the
// same backups, and, when a job fails, nothing replaced by the jobs after
// it (a failed job's temporaries are removed by the error exit, its kept
// changes never made).
//
// Outside such a job (the usual run on one process) every change is made at
// once and the gate costs a comparison.

#include <functional>
#include <string>

namespace platform {

// Whether this process is a job whose name changes wait for its turn: then
// its outputs are staged even where a run on one process writes them in
// place.
bool names_wait_their_turn();

// In a job before its turn: keeps `change` for the turn and returns true.
// Otherwise returns false, and the caller makes the change now.
bool defer_name_change(std::function<void()> change);

// In a job before its turn: claims `name` as a new name that a kept change
// will make (a backup), so that no other change of the job claims it too;
// false when it is claimed already.
bool claim_new_name(const std::string& name);

// Marks the end of one item of the job (a sequence of a batch): when the
// job fails later, the changes kept up to here are still made, in its turn,
// as a run on one process would have made them before the failure.
void end_of_item();

// Waits for the job's turn and makes the kept changes in order; at once
// outside a job and after the turn. A run that ends before the turn comes
// ends the job quietly, its temporaries removed. A job calls it when it
// ends, also through exit().
void make_deferred_name_changes();

// Makes this process a job whose turn comes when a byte arrives on `fd`
// (platform/ordered_jobs.cpp, in the job's process).
void close_name_gate(int fd);

}  // namespace platform
