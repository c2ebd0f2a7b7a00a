#pragma once
// A new file written whole before it has any name, then linked under the
// name it is for, only where nothing of that name exists: the name never
// shows a part of the file, no entry is replaced, and a run killed before
// the link leaves nothing behind. It needs a file system that makes files
// without names (O_TMPFILE) and a kernel that links them by descriptor.

#include <string>
#include <string_view>

namespace platform {

enum class unnamed_file_outcome {
    linked,      // `path` now names the new file
    name_taken,  // an entry of that name exists; nothing was changed
    not_made,    // the way is closed here (or failed): nothing was changed
};

// Writes `bytes` into a new file without a name in the directory of `path`
// and gives it that name unless the name is taken. Where the file cannot be
// made, written or linked this way, returns not_made and leaves the
// reporting of a real fault to the usual way, with a named temporary.
unnamed_file_outcome link_new_file(const std::string& path, std::string_view bytes);

}  // namespace platform
