#include "platform/directory_search.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <dirent.h>
#include <sys/stat.h>

#include "platform/run_time_error.h"

namespace platform {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A digit run's length in a sort key: one byte below long_run_mark (every
// run of a file name), else the mark and four bytes, big-endian, which
// orders as the lengths do.
constexpr std::size_t long_run_mark = 0xFF;
constexpr int long_run_length_bytes = 4;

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

// A directory that is not there (or a file where it would be) holds no
// entries; one that is there but cannot be read is an error, not an empty
// directory: it may hold sequences.
bool holds_no_entries(int open_failure) { return open_failure == ENOENT || open_failure == ENOTDIR; }

}  // namespace

std::string natural_sort_key(std::string_view name)
{
    std::string key;
    key.reserve(name.size() + 2);
    for (std::size_t i = 0; i < name.size();) {
        if (!is_digit(name[i])) {
            key += name[i++];
            continue;
        }
        // A run of digits: any digit byte first (a digit meets a non-digit
        // as its own character would), then the length of the run without
        // its leading zeros, then the digits themselves.
        std::size_t end = i;
        while (end < name.size() && is_digit(name[end])) ++end;
        while (i < end && name[i] == '0') ++i;
        const std::size_t length = end - i;
        key += '0';
        if (length < long_run_mark) {
            key += static_cast<char>(length);
        } else {
            key += static_cast<char>(long_run_mark);
            for (int shift = 8 * (long_run_length_bytes - 1); shift >= 0; shift -= 8)
                key += static_cast<char>((length >> shift) & 0xff);
        }
        key.append(name.substr(i, length));
        i = end;
    }
    return key;
}

bool natural_less(std::string_view a, std::string_view b)
{
    const std::string key_a = natural_sort_key(a), key_b = natural_sort_key(b);
    // Names equal in value ("0564" and "564") still need a fixed order.
    return key_a != key_b ? key_a < key_b : a < b;
}

namespace {

// The first bytes of a sort key as a number, big-endian, padded with zeros:
// where two differ, the keys compare as they do.
std::uint64_t key_head(const std::string& key)
{
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < sizeof head; ++i)
        head = (head << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return head;
}

// Sorts names in natural order. Each name's key is made once, and its first
// bytes held as a number beside the name's place: most comparisons are one
// of two numbers, the others of two keys (one memcmp).
void sort_naturally(std::vector<std::string>& names)
{
    struct keyed_place {
        std::uint64_t head;
        std::size_t place;
    };
    std::vector<std::string> keys;
    std::vector<keyed_place> order;
    keys.reserve(names.size());
    order.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        keys.push_back(natural_sort_key(names[i]));
        order.push_back({key_head(keys.back()), i});
    }
    std::sort(order.begin(), order.end(), [&](const keyed_place& a, const keyed_place& b) {
        if (a.head != b.head) return a.head < b.head;
        const int c = keys[a.place].compare(keys[b.place]);
        return c != 0 ? c < 0 : names[a.place] < names[b.place];
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const keyed_place& k : order) sorted.push_back(std::move(names[k.place]));
    names = std::move(sorted);
}

// Reads `directory` once; a name goes to the list of the first of the name
// patterns that it matches.
std::vector<std::vector<std::string>> read_directory(const std::string& directory,
                                                     const std::vector<std::string_view>& name_patterns)
{
    std::vector<std::vector<std::string>> lists(name_patterns.size());
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) {
        if (holds_no_entries(errno)) return lists;
        system_error_exit(file_operation::open, directory, errno);
    }
    // readdir reports a failure only through errno, with the same null
    // pointer that ends the directory.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            for (std::size_t k = 0; k < name_patterns.size(); ++k)
                if (name_matches(name_patterns[k], name)) {
                    lists[k].emplace_back(name);
                    break;
                }
        errno = 0;
    }
    const int read_failure = errno;
    ::closedir(dir);
    if (read_failure != 0) system_error_exit(file_operation::read, directory, read_failure);
    for (std::vector<std::string>& names : lists) sort_naturally(names);
    return lists;
}

}  // namespace

std::vector<std::string> search_directory(std::string_view pattern)
{
    auto slash = pattern.find_last_of('/');
    std::string directory =
        slash == std::string_view::npos ? std::string(".") : std::string(pattern.substr(0, slash + 1));
    std::string_view name_pattern = slash == std::string_view::npos ? pattern : pattern.substr(slash + 1);
    return std::move(read_directory(directory, {name_pattern}).front());
}

std::vector<std::vector<std::string>> search_current_directory(const std::vector<std::string_view>& name_patterns)
{
    return read_directory(".", name_patterns);
}

bool entry_exists(std::string_view path)
{
    std::string p(path);
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

}  // namespace platform
