#pragma once
// How far the factorizations in an .elf file go: the largest index of a line
// that carries one.
//
// Lines are read by the digit runs of an .elf line (formats/elf_line.h): the
// first run is the index, the second the term, every further run a factor or
// an exponent. A line carries a factorization when it has at least three
// runs. A closing line (index and value) and an unfinished line (index, term
// and " = ") carry none: their value follows from the line before, so they
// hold no work of their own.
//
// An old file may come from another system or editor: CR-only line ends,
// UTF-16 (every character followed or preceded by a NUL byte), a byte-order
// mark, a tail of NUL bytes. NUL bytes are passed over, so that the digits of
// UTF-16 text form their runs, and the file is read twice at once: with a CR
// as a separator (a CR LF line end, a stray CR within a line) and with a CR
// as a line end. The larger extent of the two counts: when in doubt, the old
// file goes further and is kept.
//
// The scan holds nothing of a line but a few counters, so a file of any size
// with lines of any length is read in pieces of any size.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/byte_reader.h"

namespace formats {

// An index whose digits do not fit 64 bits reads as this, above every other.
constexpr std::uint64_t elf_index_beyond_reading = UINT64_MAX;

class elf_extent_scanner {
public:
    // Takes the next piece of the text; a line may run across pieces.
    void feed(std::string_view piece);
    // Takes the rest of an open file and closes it; a failed read ends the
    // program.
    void feed_rest(platform::byte_reader& file);
    // Ends the last line, which need not have a line end.
    void finish();
    // The largest index of a line with a factorization, in either reading;
    // none when no line has one.
    std::optional<std::uint64_t> last_factored() const;

private:
    // One reading of the text: the current line and the extent so far.
    struct reading {
        int runs = 0;  // digit runs begun on the current line, counted up to 3
        bool in_run = false;
        std::uint64_t index = 0;  // the current line's first run
        std::optional<std::uint64_t> last;

        void digit(char ch);
        void separator() { in_run = false; }
        void end_line();
        bool at_line_start() const { return runs == 0 && !in_run && index == 0; }
    };

    bool at_line_start() const;
    // Takes the whole line [c, line_end) (its LF at line_end) in one reading
    // when it holds no NUL before its factorization and no CR but one just
    // before the LF; false, with nothing taken, otherwise.
    bool feed_plain_line(const char* c, const char* line_end);

    reading cr_separates_;  // only LF ends a line
    reading cr_ends_line_;  // CR and LF end a line
};

}  // namespace formats
