#include "seqpack/repeated_lines.h"

#include <algorithm>
#include <cstring>

#include "formats/elf_line.h"
#include "tal/decimal_digits.h"

using namespace platform;
using namespace numbers;
using namespace formats;

namespace seqpack {

namespace {

// The index of a line and the text behind it; false when the line has no
// digits or its index is 65536 or more. The index has a few digits: they
// are taken one by one.
bool split_index(std::string_view text, std::uint16_t& index, std::string_view& rest)
{
    std::size_t pos = 0;
    while (pos < text.size() && !is_decimal_digit(text[pos])) ++pos;
    if (pos == text.size()) return false;
    std::uint32_t value = 0;
    for (; pos < text.size() && is_decimal_digit(text[pos]); ++pos) {
        value = value * 10 + static_cast<std::uint32_t>(text[pos] - '0');
        if (value >= elf_small_number_limit) return false;
    }
    index = static_cast<std::uint16_t>(value);
    rest = text.substr(pos);
    return true;
}

// Spreads a term's low bits over a table index.
constexpr std::uint64_t fibonacci_multiplier = 0x9E3779B97F4A7C15ull;
constexpr int word_bits = 64;

}  // namespace

bool repeated_lines::recall(std::string_view text, std::uint16_t& index, record_buffer& records)
{
    if (period_ == 0 || kept_ < period_) return false;
    const kept_line& before = round_[phase_];
    std::string_view rest;
    if (!split_index(text, index, rest) || rest.size() != static_cast<std::size_t>(before.text_size) ||
        std::memcmp(rest.data(), before.text, rest.size()) != 0)
        return false;
    std::copy_n(before.records, before.record_count, records.words);
    records.count = before.record_count;
    ++line_;
    if (++phase_ == period_) phase_ = 0;
    return true;
}

void repeated_lines::remember(std::string_view text, decimal_wide term, const record_buffer& records)
{
    // A usual line that was not recalled ends a known cycle; while a round
    // is being kept, it is the round's next line.
    if (period_ != 0 && (kept_ == period_ || !keep(text, records))) end_cycle();
    ++line_;
    find_period(term);
}

void repeated_lines::skip()
{
    end_cycle();
    ++line_;
}

bool repeated_lines::keep(std::string_view text, const record_buffer& records)
{
    std::uint16_t index = 0;
    std::string_view rest;
    if (!split_index(text, index, rest) || rest.size() > static_cast<std::size_t>(text_capacity) ||
        records.count > record_capacity)
        return false;
    kept_line& kept = round_[kept_];
    kept.text_size = static_cast<int>(rest.size());
    std::memcpy(kept.text, rest.data(), rest.size());
    kept.record_count = records.count;
    std::copy_n(records.words, records.count, kept.records);
    ++kept_;
    return true;
}

// The line just seen has `term`. Its term seen before, within
// period_capacity lines, begins a cycle: the lines from the next one on are
// kept for a round.
void repeated_lines::find_period(decimal_wide term)
{
    const std::int64_t current = line_ - 1;
    const auto low = static_cast<std::uint64_t>(term);
    term_seen& seen = terms_[(low * fibonacci_multiplier) >> (word_bits - term_table_bits)];
    if (period_ == 0 && seen.line >= 0 && seen.term == term && current - seen.line <= period_capacity) {
        period_ = static_cast<int>(current - seen.line);
        kept_ = 0;
        phase_ = 0;
    }
    seen.term = term;
    seen.line = current;
}

}  // namespace seqpack
