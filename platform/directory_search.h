#pragma once
// Directory search by pattern, as DOS find-first/find-next with the
// attribute mask 63: every entry whose name matches is found, directories
// included. The entries come back in natural order (runs of digits compared
// by value, so 12 < 138 < 1064; otherwise byte order), not in readdir order.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The pattern is a directory prefix ("" or ending in '/') followed by a name
// pattern with the wildcards '*' and '?'. The part of the name pattern after
// its last '.' (the extension) is matched case-insensitively, the rest
// exactly. A missing directory (or a file in its place) yields no entries;
// one that cannot be read (no permission, no file descriptor left) ends the
// program with its run-time error. Returns the matching entry names,
// without the directory prefix.
std::vector<std::string> search_directory(std::string_view pattern);

// The same for several name patterns in the current directory, in one
// reading of it: list k holds the names that match pattern k and no pattern
// before it.
std::vector<std::vector<std::string>> search_current_directory(const std::vector<std::string_view>& name_patterns);

// Natural order of two names.
bool natural_less(std::string_view a, std::string_view b);

// A key whose byte order is the natural order without its tie-break: for
// names a and b, natural_less(a, b) holds exactly when the pair
// (natural_sort_key(a), a) is less than (natural_sort_key(b), b).
std::string natural_sort_key(std::string_view name);

// Whether a path names an existing entry of any kind.
bool entry_exists(std::string_view path);

}  // namespace platform
