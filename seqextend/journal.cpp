/*
 * Reads the journal's text into primes grouped by term index, and writes it one line at a time.
 * The file is opened at the first prime kept, and a flag remembers whether appended lines still
 * await a sync. Removal resets this state, so a later keep opens the file anew.
 */
#include "seqextend/journal.h"

#include <cctype>

#include "platform/file_system.h"

using namespace platform;

namespace seqextend {

namespace {

// Reads a run of digits from `at`; false when there is none.
bool read_digits(const std::string& line, std::size_t& at, std::string& digits)
{
    const std::size_t begin = at;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
    digits = line.substr(begin, at - begin);
    return !digits.empty();
}

void read_journal_line(const std::string& line, journal_entries& entries)
{
    std::size_t at = 0;
    std::string index, prime;
    if (!read_digits(line, at, index) || at >= line.size() || line[at] != ' ') return;
    ++at;
    if (!read_digits(line, at, prime) || at != line.size()) return;
    // The length is checked first because stoull throws on a value too large for it. Ten digits
    // may still exceed UINT32_MAX, as 9999999999 does, hence the second test.
    if (index.size() > std::to_string(UINT32_MAX).size()) return;
    const unsigned long long value = std::stoull(index);
    if (value > UINT32_MAX) return;
    entries[static_cast<std::uint32_t>(value)].emplace_back(prime);
}

}  // namespace

journal_entries read_journal_text(const std::string& text)
{
    journal_entries entries;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) break;  // unended: torn
        read_journal_line(text.substr(begin, end - begin), entries);
        begin = end + 1;
    }
    return entries;
}

void term_journal::keep(std::uint32_t index, const mpz_class& prime)
{
    if (!file_) file_.emplace(durable_file::append_to(path_));
    file_->append(std::to_string(index) + " " + prime.get_str() + "\n");
    unsynced_ = true;
    kept_index_ = index;
}

void term_journal::make_durable()
{
    // The flag is set only after file_ is opened, so past this line file_ holds a value.
    if (!unsynced_) return;
    file_->sync();
    unsynced_ = false;
}

void term_journal::remove()
{
    if (file_) {
        file_->close();
        file_.reset();
    }
    unsynced_ = false;
    kept_index_.reset();
    // Done even if this run opened no file, as an earlier run may have left one.
    remove_file(path_);
}

}  // namespace seqextend
