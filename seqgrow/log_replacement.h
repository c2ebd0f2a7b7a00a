#pragma once
// Writing <name>.log.
//
// A first .log is written in place. An old one is replaced by staging the
// new text (platform/staged_replacement.h) and renaming it over the old when
// it is complete, so that a program reading it meanwhile sees the old file or
// the new; a new text equal to the old file, byte for byte, leaves the old
// file as it is, so a run over its own files renames nothing. A job of a
// parallel run stages every .log: a new one is given its name when it is
// whole, a replacement waits for the job's turn.

#include <memory>
#include <optional>
#include <string>

#include "platform/staged_replacement.h"
#include "platform/text_file.h"

namespace seqgrow {

class log_replacement {
public:
    // `listed_absent`: a job of a parallel run whose listing found no file
    // of the name, which then need not look for an old one.
    log_replacement(std::string log_name, bool listed_absent);
    log_replacement(const log_replacement&) = delete;
    log_replacement& operator=(const log_replacement&) = delete;

    // The writer of the new text.
    platform::text_writer& writer() { return *writer_; }

    // Once the new text is complete and its writer closed: puts it in place,
    // unless it equals the old file.
    void put_in_place();

private:
    platform::target_guess read_old_file(const std::string& log_name);
    // The old file's bytes, when they are few enough to hold.
    std::optional<std::string> old_bytes_;
    // The new text, when it is staged; none when the .log is written in place.
    std::optional<platform::staged_replacement> staged_;
    std::unique_ptr<platform::text_writer> writer_;
};

}  // namespace seqgrow
