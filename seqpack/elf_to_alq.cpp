#include "seqpack/elf_to_alq.h"

#include <cstdint>
#include <string>

#include "formats/alq_writer.h"
#include "formats/elf_line.h"
#include "platform/file_system.h"
#include "platform/text_file.h"
#include "platform/word_file.h"
#include "seqpack/factorization_ok.h"

namespace {

// A record carries its term's index modulo 4096, and the reader gives it to
// the first term from the current one on with those low bits.
constexpr std::int64_t record_index_period = 4096;

// Where each line stands in the sequence, counted from the first line with
// a valid index. Positions may be negative (an index below the first one);
// the offset shown and stored is the position modulo 65536.
class line_positions {
public:
    std::int64_t next(const elf_line& line)
    {
        if (line.index_too_big) {
            ++previous_;
            return previous_;
        }
        if (!first_known_) {
            // Normally this is the first line, which gets position 0; lines
            // with indexes too big before it have taken positions 0, 1, ...
            first_index_ = line.index - (previous_ + 1);
            first_known_ = true;
        }
        previous_ = line.index - first_index_;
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
        if (position < lowest)
            return placement::out_of_order;
        if (position > highest)
            return placement::gap;
        return placement::reachable;
    }

    void stored(std::int64_t position)
    {
        last_ = position;
        has_last_ = true;
    }

private:
    bool has_last_ = false;
    std::int64_t last_ = 0;
};

std::string_view outcome_message(elf_line_outcome outcome)
{
    switch (outcome) {
    case elf_line_outcome::term_too_big:
        return elf_message::term_too_big;
    case elf_line_outcome::factor_too_big:
        return elf_message::factor_too_big;
    case elf_line_outcome::too_many_factors:
        return elf_message::too_many_factors;
    case elf_line_outcome::ok:
        break;
    }
    return {};
}

// The state of one file's conversion, line by line.
class conversion {
public:
    conversion(index_display& display, word_writer& alq) : display_(display), alq_(alq) {}
    void convert(std::string_view text);

private:
    void store(std::int64_t position);

    index_display& display_;
    word_writer& alq_;
    line_positions positions_;
    record_order order_;
    bool storing_ = true;  // cleared once records could not be placed
    elf_line line_;
    record_buffer records_;
};

void conversion::convert(std::string_view text)
{
    parse_elf_line(text, line_);
    if (line_.index_too_big)
        display_.message(elf_message::index_too_big);
    std::int64_t position = positions_.next(line_);
    display_.show(static_cast<std::uint16_t>(position));
    for (int i = 0; i < line_.exponents_too_big; ++i)
        display_.message(elf_message::exponent_too_big);
    if (line_.outcome != elf_line_outcome::ok) {
        display_.message(outcome_message(line_.outcome));
        return;
    }
    switch (factorization_ok(line_.term, line_.factors, display_)) {
    case factorization_verdict::wrong:
        display_.message(elf_message::wrong_factorization);
        return;
    case factorization_verdict::product_too_big:
        display_.message(elf_message::product_too_big);
        return;
    case factorization_verdict::ok:
        break;
    }
    if (line_.factors.count > 0)
        store(position);
}

void conversion::store(std::int64_t position)
{
    sort_factor_list(line_.factors);
    if (!collect_difficult(line_.factors, records_)) {
        display_.message(elf_message::record_too_big);
        return;
    }
    if (records_.count == 0 || !storing_)
        return;
    switch (order_.check(position)) {
    case record_order::placement::out_of_order:
        display_.message(elf_message::index_out_of_order);
        storing_ = false;
        return;
    case record_order::placement::gap:
        display_.message(elf_message::index_gap);
        storing_ = false;
        return;
    case record_order::placement::reachable:
        break;
    }
    stamp_term_index(static_cast<std::uint16_t>(position), records_);
    append_records(records_, alq_);
    order_.stored(position);
}

}  // namespace

void elf_to_alq(std::string_view elf_path, std::string_view alq_path, index_display& display)
{
    text_reader elf{std::string(elf_path)};
    const std::string temporary = create_temporary_beside(alq_path);
    word_writer alq{temporary};
    conversion state(display, alq);
    std::string text;
    while (elf.read_line(text))
        state.convert(text);
    elf.close();
    alq.close();
    replace_file(temporary, alq_path);
}
