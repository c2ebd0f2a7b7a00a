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

#include "platform/kept_name_change.h"

namespace platform {

// Whether this process is a job whose name changes wait for its turn: then
// its outputs are staged even where a run on one process writes them in
// place.
bool names_wait_their_turn();

// In a job before its turn: keeps `change` for the turn and returns true.
// Otherwise returns false, and the caller makes the change now.
bool defer_name_change(std::function<void()> change);
// The same for a change told in words (platform/kept_name_change.h), which
// the job can hand to the run when it ends; `make` makes it in the turn.
bool defer_name_change(kept_name_change change, std::function<void()> make);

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

// At the end of a job before its turn, whose kept changes are all told in
// words: hands them over as bytes (encode_name_changes), for the run to make
// in the job's turn, and lets the job end without waiting. The run removes
// the changes' temporaries when its end comes before the turn (the job
// still does when it is stopped before it has ended). False (nothing handed
// over) when there is nothing to wait for or a change can be made by the
// job alone.
bool hand_over_kept_changes(std::string& bytes);

// Makes this process a job whose turn comes when the byte `turn` arrives on
// `fd` (platform/ordered_jobs.cpp, in the job's process); other bytes are
// turns that came for the job before on the same line after it had ended.
void close_name_gate(int fd, char turn);

}  // namespace platform
