#pragma once
// The lines of a sequence that has ended in a cycle (a perfect number, an
// amicable pair, a sociable group) repeat: behind its index each line is the
// text of the line a cycle's length before it. Such a line need not be read
// again: a usual line's term and factors depend only on the runs of digits
// behind its index, so the same text there gives the same records.
//
// A term seen again within period_capacity lines tells a cycle's length;
// the usual lines of one round of the cycle that follow are kept, text and
// records, and each line after them is compared with the kept line it would
// repeat. A line that does not repeat it ends the cycle.
//
// The lines are seen in the file's order, and each is seen once: recalled,
// remembered, or skipped.

#include <cstdint>
#include <string_view>

#include "formats/alq_writer.h"
#include "tal/decimal_product.h"

namespace seqpack {

class repeated_lines {
public:
    // Whether the line's index is below 65536 and the text behind it is that
    // of the kept line it would repeat; then `index` and `records` (not yet
    // stamped with the line's offset) are that line's, and the line counts
    // as seen. Otherwise nothing changes.
    bool recall(std::string_view text, std::uint16_t& index, formats::record_buffer& records);
    // A line read as a usual one (formats/elf_line.h), with its term and
    // records (not yet stamped).
    void remember(std::string_view text, numbers::decimal_wide term, const formats::record_buffer& records);
    // Any other line.
    void skip();

    // The longest cycle looked for, in lines; the longest known aliquot
    // cycle has 28 terms.
    static constexpr int period_capacity = 31;

private:
    // Lines longer than this behind their index, or with more record words,
    // are not kept; the usual line has a small fraction of either.
    static constexpr int text_capacity = 160;
    static constexpr int record_capacity = 64;

    struct kept_line {
        int text_size = 0;
        char text[text_capacity];
        int record_count = 0;
        std::uint16_t records[record_capacity];
    };

    // The last line seen with a term, found by the term's low bits.
    struct term_seen {
        numbers::decimal_wide term = 0;
        std::int64_t line = -1;
    };
    static constexpr int term_table_bits = 6;

    bool keep(std::string_view text, const formats::record_buffer& records);
    void find_period(numbers::decimal_wide term);
    void end_cycle() { period_ = 0; }

    kept_line round_[period_capacity];  // one round of the cycle, in its order
    term_seen terms_[1 << term_table_bits];
    std::int64_t line_ = 0;  // the lines seen so far
    int period_ = 0;         // the cycle's length in lines, 0 while none is known
    int kept_ = 0;           // the lines of round_ filled so far
    int phase_ = 0;          // which of them the next line repeats, once all are kept
};

}  // namespace seqpack
