#include "seqpack/elf_to_alq.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "formats/alq_leftover.h"
#include "formats/alq_writer.h"
#include "formats/elf_line.h"
#include "platform/file_system.h"
#include "platform/staged_replacement.h"
#include "platform/text_file.h"
#include "seqpack/factorization_ok.h"
#include "seqpack/keep_old_records.h"
#include "seqpack/repeated_lines.h"
#include "tal/next_number.h"

using namespace platform;
using namespace numbers;
using namespace formats;

namespace seqpack {

namespace {

// A record carries its term's index modulo 4096, and the reader gives it to
// the first term from the current one on with those low bits.
constexpr std::int64_t record_index_period = 4096;

// Where each line stands in the sequence, counted from the first line with
// a valid index. Positions may be negative (an index below the first one);
// the offset shown and stored is the position modulo 65536.
class line_positions {
public:
    std::int64_t next(const elf_line& line) { return line.index_too_big ? next_too_big() : next(line.index); }

    // A line with an index too big follows the one before.
    std::int64_t next_too_big()
    {
        ++previous_;
        return previous_;
    }

    std::int64_t next(std::uint16_t index)
    {
        if (!first_known_) {
            // Normally this is the first line, which gets position 0; lines
            // with indexes too big before it have taken positions 0, 1, ...
            first_index_ = index - (previous_ + 1);
            first_known_ = true;
        }
        previous_ = index - first_index_;
        return previous_;
    }

private:
    bool first_known_ = false;
    std::int64_t first_index_ = 0;
    std::int64_t previous_ = -1;
};

// Whether the records of a line reach their own term when the .alq is read.
// The reader starts at term 0 and takes a record at the first term, from the
// one after the last with records on, that has the same low 12 bits.
class record_order {
public:
    enum class placement { reachable, out_of_order, gap };

    placement check(std::int64_t position) const
    {
        // The first record must lie below 4096, a later one at most 4095
        // terms behind the last.
        std::int64_t lowest = has_last_ ? last_ + 1 : 0;
        std::int64_t highest = has_last_ ? last_ + record_index_period - 1 : record_index_period - 1;
        if (position < lowest) return placement::out_of_order;
        if (position > highest) return placement::gap;
        return placement::reachable;
    }

    void stored(std::int64_t position)
    {
        last_ = position;
        has_last_ = true;
    }

    bool has_last() const { return has_last_; }
    std::int64_t last() const { return last_; }

private:
    bool has_last_ = false;
    std::int64_t last_ = 0;
};

std::string_view outcome_message(elf_line_outcome outcome)
{
    switch (outcome) {
        case elf_line_outcome::term_too_big: return elf_message::term_too_big;
        case elf_line_outcome::factor_too_big: return elf_message::factor_too_big;
        case elf_line_outcome::too_many_factors: return elf_message::too_many_factors;
        case elf_line_outcome::ok: break;
    }
    return {};
}

// Which terms the new file holds completely, and whether the .elf is whole:
// it begins with index 0, each line's index is one more than the one
// before, and every line was stored without a message, except that the last
// line may be an unfinished one (a closing line, a line with only index and
// term, or one that lists only part of the term's factors).
class conversion_extent {
public:
    void line(const elf_line& line, std::int64_t position, bool stored, bool reported, bool unfinished)
    {
        const bool index_in_turn = !line.index_too_big && line.index == lines_;
        this->line(index_in_turn, position, stored, reported, unfinished);
    }

    // index_in_turn: the line's index is its number in the file, from 0 on.
    void line(bool index_in_turn, std::int64_t position, bool stored, bool reported, bool unfinished)
    {
        if (stored && position >= 0 && position <= last_term_index)
            held_.push_back(static_cast<std::uint32_t>(position));
        whole_before_last_ = whole_before_last_ && last_clean_;
        last_clean_ = stored && !reported && index_in_turn;
        last_unfinished_ = unfinished;
        ++lines_;
    }

    std::int64_t lines() const { return lines_; }

    new_alq_extent result(const record_order& order) const
    {
        new_alq_extent extent;
        extent.held_terms = held_;
        // The positions come in order unless the .elf's indexes jump back.
        if (!std::is_sorted(extent.held_terms.begin(), extent.held_terms.end()))
            std::sort(extent.held_terms.begin(), extent.held_terms.end());
        extent.held_terms.erase(std::unique(extent.held_terms.begin(), extent.held_terms.end()),
                                extent.held_terms.end());
        if (order.has_last()) extent.last_record_term = static_cast<std::uint32_t>(order.last());
        extent.whole_elf = lines_ > 0 && whole_before_last_ && (last_clean_ || (lines_ > 1 && last_unfinished_));
        return extent;
    }

private:
    std::vector<std::uint32_t> held_;
    std::int64_t lines_ = 0;
    bool whole_before_last_ = true;
    bool last_clean_ = true;
    bool last_unfinished_ = false;
};

// The third run of digits on a line is its first factor.
constexpr int first_factor_run = 3;

// Whether a line has digits behind its term, that is a factor part.
bool has_factor_part(std::string_view text)
{
    std::size_t pos = 0;
    std::string_view digits;
    for (int run = 0; run < first_factor_run; ++run) {
        if (!next_number(text, pos, digits)) return false;
    }
    return true;
}

// Whether a line whose factors do not multiply to its term is what the last
// line of a download from a factor database looks like: only index and term,
// or the factors known so far, which divide the term and leave a cofactor
// above 1. As the last line it is unfinished, not wrong.
bool may_be_unfinished(const elf_line& line)
{
    tal cofactor;
    return leaves_cofactor(line.term, line.factors, cofactor);
}

// The state of one file's conversion, line by line.
//
// A line is left out, and counted, when the .elf holds factors of it that
// the new .alq lacks: its numbers did not fit (term, factor, list, product
// or record too big; a term too big without a factor part holds none), its
// factors do not multiply to its term, or its records could not be placed
// (an index out of order or a gap of 4096 terms, and every later line with
// records). A line without factors that fails the check (a closing line or
// an empty one where it does not belong) holds no factor: it is reported
// but not counted. A wrong factorization on the last line is reported but
// not counted either: the sequence's work goes on there. A last line that
// lists only part of its term's factors, or none, is neither: it is
// unfinished, and nothing of it is lost.
//
// Whether a line is the last is known only when the next one is read or the
// file ends: a line that fails the check but may be an unfinished last line
// is held back, and reported as wrong only when another line follows it.
class conversion {
public:
    conversion(index_display& display, staged_replacement& alq) : display_(display), alq_(alq) {}
    void convert(std::string_view text);
    // The file has ended: a line held back was its last and stays
    // unreported, a wrong last line uncounted.
    void finish()
    {
        held_ = false;
        wrong_uncounted_ = false;
    }
    std::uint64_t lines_not_stored() const { return not_stored_; }
    new_alq_extent extent() const { return extent_.result(order_); }

private:
    void convert_plain(std::string_view text);
    void convert_usual(std::uint16_t index);
    bool check_and_store(std::string_view text, std::int64_t position);
    bool store(std::int64_t position);
    bool place_records(std::int64_t position);
    void report(std::string_view message);
    void leave_out(std::string_view message);
    void hold();
    void report_held_line();
    elf_line& line() { return lines_[current_]; }

    index_display& display_;
    staged_replacement& alq_;
    line_positions positions_;
    record_order order_;
    conversion_extent extent_;
    bool storing_ = true;    // cleared once records could not be placed
    bool reported_ = false;  // a message was written for the current line
    std::uint64_t not_stored_ = 0;
    // The line being read and the one before it, which is kept while it is
    // held back; of a held line only the factors are used again (its views
    // into the text read are not).
    elf_line lines_[2];
    // The usual line, read without number slots.
    plain_elf_line plain_;
    repeated_lines repeats_;
    int current_ = 0;
    bool held_ = false;  // the line before the current one is held back
    // The line before the current one had a wrong factorization and factors:
    // it counts once it is known not to be the last.
    bool wrong_uncounted_ = false;
    record_buffer records_;
};

void conversion::report(std::string_view message)
{
    display_.message(message);
    reported_ = true;
}

void conversion::leave_out(std::string_view message)
{
    report(message);
    ++not_stored_;
}

// The current line stays as it was read while the next one is read into the
// other slot.
void conversion::hold()
{
    held_ = true;
    current_ = 1 - current_;
}

// A line follows the one held back, which is therefore not the last: it is
// reported as it would have been at once.
void conversion::report_held_line()
{
    if (!held_) return;
    held_ = false;
    const elf_line& held = lines_[1 - current_];
    show_failed_list(held.factors, display_);
    display_.message(elf_message::wrong_factorization);
    if (held.factors.count > 0) ++not_stored_;
}

void conversion::convert(std::string_view text)
{
    report_held_line();
    if (wrong_uncounted_) {
        wrong_uncounted_ = false;
        ++not_stored_;
    }
    reported_ = false;
    std::uint16_t index = 0;
    if (repeats_.recall(text, index, records_)) {
        convert_usual(index);
        return;
    }
    if (read_plain_elf_line(text, plain_)) {
        convert_plain(text);
        return;
    }
    repeats_.skip();
    parse_elf_line(text, line());
    if (line().index_too_big) report(elf_message::index_too_big);
    std::int64_t position = positions_.next(line());
    display_.show(static_cast<std::uint16_t>(position));
    const elf_line& current = line();
    const bool stored = check_and_store(text, position);
    const bool unfinished = held_ || (current.outcome == elf_line_outcome::ok && current.factors.count == 0);
    extent_.line(current, position, stored, reported_, unfinished);
}

// A line of the usual kind: a correct factorization, its list sorted and
// merged, every factor of 128 bits at most, so that its records fit.
void conversion::convert_plain(std::string_view text)
{
    collect_difficult_wide(plain_.factor, plain_.exponent, plain_.count, records_);
    repeats_.remember(text, plain_.term, records_);
    convert_usual(plain_.index);
}

// A usual line whose records, not yet stamped with its offset, are collected.
void conversion::convert_usual(std::uint16_t index)
{
    const std::int64_t position = positions_.next(index);
    display_.show(static_cast<std::uint16_t>(position));
    const bool stored = place_records(position);
    extent_.line(index == extent_.lines(), position, stored, reported_, false);
}

// Whether the line's records, if it has any, are in the new file.
bool conversion::check_and_store(std::string_view text, std::int64_t position)
{
    for (int i = 0; i < line().exponents_too_big; ++i) report(elf_message::exponent_too_big);
    if (line().outcome != elf_line_outcome::ok) {
        report(outcome_message(line().outcome));
        if (line().outcome != elf_line_outcome::term_too_big || has_factor_part(text)) ++not_stored_;
        return false;
    }
    switch (check_factorization(line())) {
        case factorization_verdict::wrong:
            if (may_be_unfinished(line())) {
                hold();
                return false;
            }
            show_failed_list(line().factors, display_);
            report(elf_message::wrong_factorization);
            wrong_uncounted_ = line().factors.count > 0;
            return false;
        case factorization_verdict::product_too_big:
            show_failed_list(line().factors, display_);
            leave_out(elf_message::product_too_big);
            return false;
        case factorization_verdict::ok: break;
    }
    return line().factors.count == 0 || store(position);
}

bool conversion::store(std::int64_t position)
{
    if (!line().factors_in_order) sort_factor_list(line().factors);
    if (!collect_difficult(line().factors, records_)) {
        leave_out(elf_message::record_too_big);
        return false;
    }
    return place_records(position);
}

// Whether the records collected for the line at `position`, if there are
// any, are in the new file.
bool conversion::place_records(std::int64_t position)
{
    if (records_.count == 0) return true;
    if (!storing_) {
        ++not_stored_;
        return false;
    }
    switch (order_.check(position)) {
        case record_order::placement::out_of_order:
            leave_out(elf_message::index_out_of_order);
            storing_ = false;
            return false;
        case record_order::placement::gap:
            leave_out(elf_message::index_gap);
            storing_ = false;
            return false;
        case record_order::placement::reachable: break;
    }
    stamp_term_index(static_cast<std::uint16_t>(position), records_);
    char bytes[record_bytes_capacity];
    const int n = records_as_bytes(records_, bytes);
    alq_.write(std::string_view(bytes, static_cast<std::size_t>(n)));
    order_.stored(position);
    return true;
}

}  // namespace

std::uint64_t elf_to_alq(std::string_view elf_path, std::string_view alq_path, index_display& display,
                         alq_listing listing)
{
    text_reader elf{std::string(elf_path)};
    // A file the listing did not show is looked at only if it is there after
    // all, when the new one cannot take its name.
    const target_guess guess = listing == alq_listing::not_listed ? target_guess::absent : target_guess::unknown;
    staged_replacement alq{std::string(alq_path), staged_memory_limit, guess};
    conversion state(display, alq);
    std::string_view text;
    while (elf.read_line(text)) state.convert(text);
    state.finish();
    elf.close();
    const std::uint64_t not_stored = state.lines_not_stored();
    // A file that was listed is most likely still there: no attempt to
    // create it.
    if (listing != alq_listing::listed && alq.write_if_absent()) return not_stored;
    const old_alq_outcome old = keep_old_records(state.extent(), alq);
    switch (old.fate) {
        case old_alq_fate::unchanged: alq.discard(); return not_stored;
        case old_alq_fate::replaced: alq.put_in_place(replacement_contents::regenerable); return not_stored;
        case old_alq_fate::records_appended:
            // Records carried over from the old file exist nowhere else.
            alq.put_in_place(replacement_contents::sole_copy);
            display.message(old_alq_message(alq.target(), old, {}));
            return not_stored;
        case old_alq_fate::kept_as_backup: {
            // The new file whole, then the old one under its backup name as
            // well, then the new one over the name: the name always holds a
            // complete file, and a backup is announced only once it is there.
            alq.complete();
            const std::string backup = keep_backup_copy(alq.target());
            alq.put_in_place(replacement_contents::regenerable);
            display.message(old_alq_message(alq.target(), old, backup));
            return not_stored;
        }
    }
    return not_stored;
}

}  // namespace seqpack
