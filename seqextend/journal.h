#pragma once
// The journal of a term in progress, "<name>.jnl" beside the .elf: one line
// "<index> <prime>" for every prime an engine has found in the term of that
// index, appended the moment it is found and synced before the engines go on
// with the term (and at least once a second). A run that is
// interrupted in the middle of a term loses none of them; the next run
// takes them back (each checked again) and removes the journal once the
// term is complete in the .alq and the .elf.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gmpxx.h>

#include "seqextend/durable_file.h"

namespace seqextend {

using journal_entries = std::map<std::uint32_t, std::vector<mpz_class>>;

// The entries of the complete lines of a journal's text (an unended last
// line, cut short by a crash, is left out, and so is any line that is not
// two numbers).
journal_entries read_journal_text(const std::string& text);

class term_journal {
public:
    explicit term_journal(std::string path) : path_(std::move(path)) {}
    // Appends one prime of the term of `index`: at once in the file, where
    // a killed run leaves it; on the disk at the next make_durable.
    void keep(std::uint32_t index, const mpz_class& prime);
    // Syncs what keep appended since the last sync.
    void make_durable();
    // Whether this run kept a prime of the term of `index` since the journal
    // was last removed.
    bool holds(std::uint32_t index) const { return kept_index_ == index; }
    // The journal is no longer needed: what it held is durable elsewhere.
    void remove();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::optional<durable_file> file_;
    bool unsynced_ = false;
    std::optional<std::uint32_t> kept_index_;
};

}  // namespace seqextend
