#include "seqgrow/expand_sequence.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "formats/alq_reader.h"
#include "formats/expansion_stops.h"
#include "formats/index_prefix.h"
#include "formats/sequence_name.h"
#include "formats/sequence_record.h"
#include "platform/directory_search.h"
#include "platform/run_time_error.h"
#include "seqgrow/advance_term.h"
#include "seqgrow/cycle_watch.h"
#include "seqgrow/elf_replacement.h"
#include "seqgrow/log_line.h"
#include "seqgrow/log_replacement.h"
#include "seqgrow/summary_line.h"
#include "seqgrow/trial_division.h"
#include "seqgrow/upper_limit.h"
#include "tal/channels.h"
#include "tal/conversions.h"

using namespace platform;
using namespace numbers;
using namespace formats;

namespace seqgrow {

namespace {

enum class sequence_ending { none, reached_one, cycle, index_bound, upper_limit, not_factorable };

// The length of the cycle that t is a designed cycle value of; 0 when it is none.
std::uint32_t cycle_value_length(const tal& t)
{
    for (const cycle_value& c : cycle_values)
        if (tal_is_small(t, c.value)) return c.length;
    return 0;
}

// The names of the endings in the records.
std::string_view ending_name(sequence_ending ending)
{
    switch (ending) {
        case sequence_ending::cycle: return "cycle";
        case sequence_ending::index_bound: return "index_limit";
        case sequence_ending::upper_limit: return "limit";
        case sequence_ending::not_factorable: return "not_factorable";
        case sequence_ending::none:  // a start value below 2: nothing to expand
        case sequence_ending::reached_one: break;
    }
    return "one";
}

// The state of one expansion. The .alq file is opened first, then the .elf
// (channel 1 for the whole expansion), then the .log.
struct sequence_expansion {
    sequence_expansion(std::string_view prefix, std::string_view entry, std::string_view name,
                       const short_tal& start_value, written_elf_files& written, expansion_run& settings)
        : name(name), run(settings), alq(std::string(prefix) + std::string(entry)),
          elf_place(std::string(name) + std::string(elf_extension), written,
                    settings.listed_absent(std::string(name) + std::string(elf_extension))),
          elf(elf_place.writer()), log_place(std::string(name) + std::string(log_extension),
                                             settings.listed_absent(std::string(name) + std::string(log_extension))),
          log(log_place.writer())
    {
        tal_copy(start_value, start);
        tal_copy(start_value, term);
        channels[0] = &elf;
        channel_count = 1;
        if (run.stop_at_cycle) watch.emplace();
    }

    std::string_view name;
    expansion_run& run;
    short_tal start;
    tal term;      // may outgrow 30 limbs as the last, unfactored term
    tal previous;  // the term before the last advance
    tal largest;   // the largest term recorded, from index 1 on
    std::uint32_t index = 0;
    std::uint32_t largest_index = 0;
    bool largest_recorded = false;
    // The index of the last .elf line with a factorization.
    std::optional<std::uint32_t> last_factored;
    sequence_ending ending = sequence_ending::none;
    std::uint32_t cycle_length = 0;
    // The last terms, to find a repeated one (run.stop_at_cycle only).
    std::optional<cycle_watch> watch;

    alq_reader alq;
    elf_replacement elf_place;
    text_writer& elf;
    log_replacement log_place;
    text_writer& log;
    stored_factors stored;
    term_factorization work;
};

enum class fault_report { screen, error_stream };

// The files of the sequence are closed so that what was written stays, the
// summary lines of earlier sequences are on disk, and the program ends.
[[noreturn]] void end_with_data_fault(sequence_expansion& x, text_writer& seqstat, std::string_view message,
                                      fault_report where = fault_report::screen)
{
    x.run.progress.clear();
    text_writer& screen = text_writer::screen();
    if (where == fault_report::screen) {
        screen.write(message);
        screen.end_line();
    } else {
        // After what the screen holds, so that the two streams keep their order.
        screen.flush();
        std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
        std::fflush(stderr);
    }
    x.alq.close();
    x.log.close();
    x.log_place.put_in_place();
    x.elf.close();
    x.elf_place.put_in_place(x.last_factored);
    channels[0] = &screen;
    seqstat.flush();
    screen.flush();
    std::exit(exit_code::data_fault);
}

// "564.alq: damaged record at term 1234: limb count 40 (16 to 32 allowed)".
std::string damaged_record_message(const alq_reader& alq, std::uint32_t index)
{
    return alq.path() + ": damaged record at term " + std::to_string(index) + ": limb count " +
           std::to_string(alq.damaged_count()) + " (" + std::to_string(alq_extended_min_limbs) + " to " +
           std::to_string(alq_extended_max_limbs) + " allowed)";
}

void show_progress(sequence_expansion& x)
{
    if (x.run.progress.due()) x.run.progress.draw(progress_text(x.name, x.index, x.run.begun));
}

// Whether the new term x.term (of index x.index + 1) closes a cycle; notes
// its length.
bool closes_cycle(sequence_expansion& x)
{
    x.cycle_length = cycle_value_length(x.term);
    if (x.cycle_length == 0 && x.watch) x.cycle_length = x.watch->closed_length(x.term, x.index + 1);
    return x.cycle_length != 0;
}

// Whether tal_compare(t, bound) >= least. A number of fewer limbs is the
// smaller: most terms are decided by their length word alone.
bool reaches(const tal& t, const tal& bound, int least)
{
    if (tal_limbs(t) < tal_limbs(bound)) return false;
    return tal_compare(t, bound) >= least;
}

void run_terms(sequence_expansion& x, text_writer& seqstat)
{
    if (tal_compare(x.start, tal_one) <= 0) return;
    for (;;) {
        show_progress(x);
        if (x.watch) x.watch->note(x.term, x.index);
        write_term_head(x.index, x.term);
        switch (x.alq.collect_term(x.index, x.stored)) {
            case term_records::collected: break;
            case term_records::too_many:
                end_with_data_fault(x, seqstat,
                                    "E R R O R:  More than " + std::to_string(factor_list_capacity) +
                                        " stored factors for term " + std::to_string(x.index) + " in " + x.alq.path() +
                                        ": the file is damaged.");
            case term_records::damaged:
                end_with_data_fault(x, seqstat, damaged_record_message(x.alq, x.index), fault_report::error_stream);
        }
        tal_copy(x.term, x.previous);
        const factor_outcome outcome = advance_term(x.term, x.stored, x.alq.exhausted(), x.work);
        if (outcome == factor_outcome::non_factor_read) end_with_data_fault(x, seqstat, "E R R O R:  Non factor read.");
        if (outcome == factor_outcome::not_factorable) {
            x.ending = sequence_ending::not_factorable;
            return;
        }
        x.last_factored = x.index;
        if (x.index == 0) log_line(x.log, 0, x.previous);
        log_line(x.log, x.index + 1, x.term);
        if (tal_is_small(x.term, 1)) {
            x.ending = sequence_ending::reached_one;
            return;
        }
        if (closes_cycle(x)) {
            x.ending = sequence_ending::cycle;
            return;
        }
        if (x.index == last_term_index) {
            x.ending = sequence_ending::index_bound;
            return;
        }
        ++x.index;
        channel_end_line();
        if (!x.largest_recorded || reaches(x.term, x.largest, 1)) {
            tal_copy(x.term, x.largest);
            x.largest_index = x.index;
            x.largest_recorded = true;
        }
        if (reaches(x.term, upper_limit, 0)) {
            x.ending = sequence_ending::upper_limit;
            return;
        }
    }
}

// The index of the last term computed, that of the last .log line.
std::uint32_t stop_index(const sequence_expansion& x)
{
    switch (x.ending) {
        case sequence_ending::reached_one:
        case sequence_ending::cycle:
        case sequence_ending::index_bound: return x.index + 1;
        case sequence_ending::none:
        case sequence_ending::upper_limit:
        case sequence_ending::not_factorable: break;
    }
    return x.index;
}

sequence_record make_record(const sequence_expansion& x, const sequence_summary& summary)
{
    sequence_record r;
    tal_append_decimal(x.start, r.start);
    r.last_index = summary.reported_index;
    tal_append_decimal(summary.reported_term, r.last_term);
    if (summary.show_largest) {
        r.largest_index = summary.largest_index;
        std::string largest;
        tal_append_decimal(summary.largest, largest);
        r.largest_digits = largest.size();
    } else {
        r.largest_index = r.last_index;
        r.largest_digits = r.last_term.size();
    }
    r.ending = ending_name(x.ending);
    r.cycle_length = x.ending == sequence_ending::cycle ? x.cycle_length : 0;
    r.stop_index = stop_index(x);
    return r;
}

// What the closing reports: the summary line, and the record of the sequence
// for a run that asks for records.
struct closed_sequence {
    std::string summary;
    sequence_record record;
};

// Writes the closing .elf line of the ending that stopped the sequence (one
// at most, even when the last value is also at or above the limit) and
// returns the summary's index and term.
closed_sequence close_expansion(sequence_expansion& x)
{
    x.run.progress.make_room();
    x.alq.close();
    std::uint32_t reported_index = x.index;
    const tal* reported_term = &x.term;
    switch (x.ending) {
        case sequence_ending::reached_one:
            // The last term above 1, a prime, is reported.
            reported_term = &x.previous;
            break;
        case sequence_ending::cycle:
            reported_index = x.index + 1;
            channel_end_line();
            write_index_prefix(x.index + 1);
            tal_write(x.term);
            break;
        case sequence_ending::upper_limit:
            write_index_prefix(x.index);
            tal_write(x.term);
            break;
        case sequence_ending::none:
        case sequence_ending::index_bound:
        case sequence_ending::not_factorable: break;
    }
    x.log.close();
    x.log_place.put_in_place();
    channel_end_line();
    x.elf.close();
    x.elf_place.put_in_place(x.last_factored);
    channels[0] = &text_writer::screen();

    const sequence_summary summary{x.start,         reported_index,
                                   *reported_term,  x.largest_recorded && reported_index != x.largest_index,
                                   x.largest_index, x.largest};
    return {summary_line(summary), make_record(x, summary)};
}

void write_screen_line(std::string_view text)
{
    text_writer& screen = text_writer::screen();
    screen.write(text);
    screen.end_line();
}

// The summary line, or the record, and the cycle's line.
void report_sequence(const expansion_run& run, const closed_sequence& closed)
{
    if (run.format) {
        run.records->write_record_line(record_line(*run.format, closed.record));
        return;
    }
    write_screen_line(closed.summary);
    if (run.stop_at_cycle && closed.record.cycle_length != 0) write_screen_line(cycle_line(closed.record.cycle_length));
}

}  // namespace

std::string_view base_name(std::string_view entry) { return without_extension(entry, alq_extension); }

std::string expand_sequence(std::string_view prefix, std::string_view entry, text_writer& seqstat,
                            written_elf_files& written, expansion_run& run)
{
    const std::string_view name = base_name(entry);
    run.progress.make_room();
    text_writer& screen = text_writer::screen();
    if (!is_sequence_name(name)) {
        screen.write(skipped_name_line(name));
        screen.end_line();
        return {};
    }
    short_tal start;
    if (!try_string_to_tal(start_value_digits(name), start)) {
        screen.write("Sequence ");
        screen.write(name);
        screen.write(" skipped: its start value is not below 2^" + std::to_string(short_tal_bits) + ".");
        screen.end_line();
        return {};
    }
    ++run.begun;
    sequence_expansion x(prefix, entry, name, start, written, run);
    run_terms(x, seqstat);
    closed_sequence closed = close_expansion(x);
    report_sequence(run, closed);
    seqstat.write(closed.summary);
    seqstat.end_line();
    // On disk at once: a later sequence may end the program.
    seqstat.flush();
    return std::move(closed.summary);
}

}  // namespace seqgrow
