#pragma once
// The journal of a term in progress, "<name>.jnl" beside the .elf: one line
// "<index> <prime>" for every prime an engine has found in the term of that
// index, appended and synced the moment it is found. A run that is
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
    // Appends and syncs one prime of the term of `index`.
    void keep(std::uint32_t index, const mpz_class& prime);
    // The journal is no longer needed: what it held is durable elsewhere.
    void remove();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::optional<durable_file> file_;
};

}  // namespace seqextend
