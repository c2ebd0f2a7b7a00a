#pragma once
// The lines of a sequence that has ended in a cycle (a perfect number, an
// amicable pair, a sociable group) repeat: behind its index each line is the
// text of the line a cycle's length before it. Such a line need not be read
// again: a usual line's term and factors depend only on the runs of digits
// behind its index, so the same text there gives the same records.
//
// The lines are seen in the file's order, and each is seen once: recalled,
// remembered, or skipped.

#include <cstdint>
#include <string_view>

#include "formats/alq_writer.h"
#include "tal/decimal_product.h"

class repeated_lines {
public:
    // Whether the line's index is below 65536 and the text behind it is that
    // of the usual line a cycle's length before; then `index` and `records`
    // (not yet stamped with the line's offset) are that line's, and the
    // line counts as seen. Otherwise nothing changes.
    bool recall(std::string_view text, std::uint16_t& index, record_buffer& records);
    // A line read as a usual one (formats/elf_line.h), with its
    // term and records (not yet stamped).
    void remember(std::string_view text, decimal_wide term, const record_buffer& records);
    // Any other line.
    void skip();

    // The longest cycle looked for, in lines; the longest known aliquot
    // cycle has 28 terms.
    static constexpr int period_capacity = 31;

private:
    static constexpr int ring_size = period_capacity + 1;
    // Lines longer than this behind their index, or with more record words,
    // are not remembered; the usual line has a small fraction of either.
    static constexpr int text_capacity = 160;
    static constexpr int record_capacity = 64;

    struct seen_line {
        bool usual = false;
        int text_size = 0;
        char text[text_capacity];
        decimal_wide term = 0;
        int record_count = 0;
        std::uint16_t records[record_capacity];
    };

    // The last line seen with a term, found by the term's low bits: a term
    // seen again within period_capacity lines closes a cycle.
    struct term_seen {
        decimal_wide term = 0;
        std::int64_t line = -1;
    };
    static constexpr int term_table_bits = 6;

    seen_line& slot(std::int64_t line) { return ring_[line % ring_size]; }
    void find_period(decimal_wide term);

    // Every line remembered keeps its text and records together in the
    // slot of its number; a recalled line leaves the slots alone, and a
    // slot is overwritten only by a later line remembered or skipped. So a
    // usual slot always holds a text and that text's records, whichever
    // line it is compared with.
    seen_line ring_[ring_size];
    term_seen terms_[1 << term_table_bits];
    std::int64_t line_ = 0;  // the lines seen so far
    int period_ = 0;         // the cycle's length in lines, 0 while none is known
    // The cycle's first line, and which of its lines the next one repeats.
    std::int64_t origin_ = 0;
    int phase_ = 0;
};
