#pragma once
// A name change that a job of a parallel run keeps for its turn
// (platform/name_gate.h), told in words that another process can act on:
// a finished job hands its kept changes to the run and ends, and the run
// makes them in the job's turn, instead of a process waiting for it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct kept_name_change {
    enum class kind : char {
        replacement = 'R',  // `from` (a temporary) renamed over `to`
        backup = 'B',       // `from` given the backup name `to`
    };
    kind what = kind::replacement;
    std::string from;
    std::string to;
    // A replacement whose contents exist nowhere else (made durable first).
    bool sole_copy = false;
};

// The changes as bytes, and back; nullopt for bytes that are not such a
// list.
std::string encode_name_changes(const std::vector<kept_name_change>& changes);
std::optional<std::vector<kept_name_change>> decode_name_changes(std::string_view bytes);

}  // namespace platform
