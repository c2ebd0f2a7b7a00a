#include "platform/directory_search.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>

#include "platform/run_time_error.h"

namespace platform {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// One character of a name pattern; those of the extension compare without
// regard to case.
bool char_matches(char pattern, char name, bool fold_case)
{
    return pattern == name || (fold_case && lower_ascii(pattern) == lower_ascii(name));
}

// Matches `name` against `pattern` ('*' any run, '?' any one character).
// Characters at or beyond `fold_from` in the pattern match either case. On
// a mismatch the last '*' takes one more character, which keeps the work
// proportional to the product of the lengths at worst.
bool wildcard_match(std::string_view pattern, std::string_view name, std::size_t fold_from)
{
    std::size_t p = 0, n = 0;
    std::size_t star = std::string_view::npos, star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_name = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || char_matches(pattern[p], name[n], p >= fold_from))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool name_matches(std::string_view pattern, std::string_view name)
{
    auto dot = pattern.find_last_of('.');
    std::size_t fold_from = dot == std::string_view::npos ? pattern.size() : dot + 1;
    return wildcard_match(pattern, name, fold_from);
}

// Natural order without the tie-break: 0 when the names differ at most in
// leading zeros of their digit runs.
int natural_compare(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            // Runs of any length: strip the leading zeros, then the longer
            // run is the larger value, and runs of one length compare as text.
            while (i < a.size() && a[i] == '0') ++i;
            while (j < b.size() && b[j] == '0') ++j;
            std::size_t a_end = i, b_end = j;
            while (a_end < a.size() && is_digit(a[a_end])) ++a_end;
            while (b_end < b.size() && is_digit(b[b_end])) ++b_end;
            std::size_t a_length = a_end - i, b_length = b_end - j;
            if (a_length != b_length) return a_length < b_length ? -1 : 1;
            if (int c = a.substr(i, a_length).compare(b.substr(j, b_length))) return c;
            i = a_end;
            j = b_end;
        } else {
            auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
            if (ca != cb) return ca < cb ? -1 : 1;
            ++i;
            ++j;
        }
    }
    bool a_left = i < a.size(), b_left = j < b.size();
    return a_left == b_left ? 0 : (a_left ? 1 : -1);
}

// A directory that is not there (or a file where it would be) holds no
// entries; one that is there but cannot be read is an error, not an empty
// directory: it may hold sequences.
bool holds_no_entries(int open_failure) { return open_failure == ENOENT || open_failure == ENOTDIR; }

}  // namespace

bool natural_less(std::string_view a, std::string_view b)
{
    int c = natural_compare(a, b);
    // Names equal in value ("0564" and "564") still need a fixed order.
    return c != 0 ? c < 0 : a < b;
}

std::vector<std::string> search_directory(std::string_view pattern)
{
    auto slash = pattern.find_last_of('/');
    std::string directory =
        slash == std::string_view::npos ? std::string(".") : std::string(pattern.substr(0, slash + 1));
    std::string_view name_pattern = slash == std::string_view::npos ? pattern : pattern.substr(slash + 1);

    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) {
        if (holds_no_entries(errno)) return names;
        system_error_exit(file_operation::open, directory, errno);
    }
    // readdir reports a failure only through errno, with the same null
    // pointer that ends the directory.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != ".." && name_matches(name_pattern, name)) names.emplace_back(name);
        errno = 0;
    }
    const int read_failure = errno;
    ::closedir(dir);
    if (read_failure != 0) system_error_exit(file_operation::read, directory, read_failure);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return natural_less(a, b); });
    return names;
}

bool entry_exists(std::string_view path)
{
    std::string p(path);
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

}  // namespace platform
