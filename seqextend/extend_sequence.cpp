/*
 * Extends an aliquot sequence term by term and keeps its .alq, .elf and journal in step.
 * extend_sequence checks the name, takes the lock and runs one extension object, which opens the
 * files, loops over one_term and settles the files at the end. A term is divided by the factors
 * stored in the .alq, then by the hints of the old .elf and the journal, then by small primes;
 * what remains composite goes to the engines. The new .elf grows beside the old one and replaces
 * it only after the .alq is synced.
 */
#include "seqextend/extend_sequence.h"

#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include "formats/alq_reader.h"
#include "formats/alq_writer.h"
#include "formats/elf_line.h"
#include "formats/expansion_stops.h"
#include "formats/sequence_name.h"
#include "platform/file_system.h"
#include "platform/lock_file.h"
#include "platform/run_time_error.h"
#include "seqextend/alq_tail.h"
#include "seqextend/durable_file.h"
#include "seqextend/journal.h"
#include "seqextend/progress_line.h"
#include "seqextend/small_primes.h"
#include "seqextend/term_output.h"

using namespace platform;
using namespace numbers;
using namespace formats;

namespace seqextend {

namespace {

// The terms kept include the current one, so a cycle of up to 64 terms is recognised when it
// closes.
constexpr std::size_t cycle_memory = 64;
constexpr int term_limit_exponent = 308;  // terms from 10^308 on end the run
constexpr auto sync_interval = std::chrono::seconds(1);

void note(const std::string& line)
{
    // Flushed first, so that lines already printed come before the message when both streams go to
    // one place.
    std::fflush(stdout);
    std::fprintf(stderr, "seqextend: %s\n", line.c_str());
}

[[noreturn]] void data_fault(const std::string& line)
{
    note(line);
    std::exit(exit_code::data_fault);
}

// Strips one extension at most: 276.alq and 276.elf both give 276. An unchanged length shows that
// the first attempt removed nothing.
std::string base_of(const std::string& name)
{
    std::string_view base = without_extension(name, alq_extension);
    if (base.size() == name.size()) base = without_extension(name, elf_extension);
    return std::string(base);
}

std::string sized_prime(const mpz_class& p)
{
    std::string text = "P";
    text += std::to_string(decimal_digits(p));
    return text;
}

using hint_map = std::map<std::uint32_t, prime_powers>;

// The factorizations of the complete lines of an .elf, by index.
hint_map read_elf_hints(const std::string& path, bool& unended)
{
    hint_map hints;
    const std::string text = read_whole_file(path);
    unended = !text.empty() && text.back() != '\n';
    std::size_t begin = 0;
    elf_line line;
    for (;;) {
        const std::size_t end = text.find('\n', begin);
        // Text behind the last newline is dropped, since a line cut short may lack factors or
        // digits.
        if (end == std::string::npos) break;
        std::string_view body(text.data() + begin, end - begin);
        if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
        begin = end + 1;
        parse_elf_line(body, line);
        if (line.kind != elf_line_kind::term || line.outcome != elf_line_outcome::ok || line.index_too_big) continue;
        prime_powers factors;
        for (int k = 0; k < line.factors.count; ++k)
            factors.push_back({from_tal(line.factors.factor[k]), line.factors.exponent[k]});
        // A later line of the same index replaces the earlier one.
        hints[line.index] = std::move(factors);
    }
    return hints;
}

struct sequence_files {
    std::string base, alq, elf, journal, lock;
};

// One run over one sequence. index_ and term_ name the term at work and move on together, only at
// the end of advance. limits_ and lock_ are references, so what they refer to must outlive the
// object.
class extension {
public:
    // files_ is declared before journal_ and therefore built first; the journal's path has to come
    // from files_, as the parameter is already moved from.
    extension(sequence_files files, mpz_class start, const run_limits& limits, std::optional<lock_file>& lock)
        : files_(std::move(files)), limits_(limits), lock_(lock), journal_(files_.journal),
          progress_(limits.progress, limits.post), term_(std::move(start))
    {
        if (limits_.seconds)
            rules_.deadline = work_clock::now() + std::chrono::duration_cast<work_clock::duration>(
                                                      std::chrono::duration<double>(*limits_.seconds));
        rules_.max_cofactor_digits = limits_.rules.max_cofactor_digits;
        rules_.prove_digits = limits_.rules.prove_digits;
        mpz_ui_pow_ui(term_limit_.get_mpz_t(), 10, term_limit_exponent);
        result_.start = term_.get_str();
    }

    extension_result run()
    {
        open_files();
        for (;;) {
            if (!one_term()) break;
        }
        finish();
        return result_;
    }

private:
    void tell(const std::string& line) { progress_.note(line); }

    // The old .elf stays as it is; the new one, half written, goes.
    // So does an .alq written from it in this run: the old .elf holds all of it.
    [[noreturn]] void fault(const std::string& line)
    {
        progress_.clear();
        // An empty name means that the new .elf is in place or given up, and there is nothing to
        // remove.
        if (!elf_temporary_.empty()) {
            remove_file(elf_temporary_);
            unregister_temporary_file(elf_temporary_);
        }
        if (alq_from_old_elf_) {
            alq_out_->close();
            remove_file(files_.alq);
            unregister_temporary_file(files_.alq);
        }
        // data_fault leaves through std::exit, which destroys no local objects, so the lock has to
        // be released by hand.
        lock_.reset();
        data_fault(line);
    }

    void open_files()
    {
        // Asked before the .alq is opened for appending; afterwards the answer would not tell
        // whether an earlier run left one.
        const bool alq_existed = file_exists(files_.alq);
        if (alq_existed) {
            const std::string bytes = read_whole_file(files_.alq);
            const alq_tail tail = find_alq_tail(bytes);
            // Cut before the reader and the appender open the file, so that new records follow the
            // last whole one. With 1000 whole bytes in a file of 1003, 3 are cut; a damaged file
            // keeps its length.
            if (!tail.damaged && tail.whole_bytes < bytes.size()) {
                cut_file(files_.alq, tail.whole_bytes);
                tell(files_.alq + ": a torn record at the end cut off (" +
                     std::to_string(bytes.size() - tail.whole_bytes) + " bytes)");
            }
            reader_.emplace(files_.alq);
        }
        // Without an .alq the .elf stands alone as the record of earlier terms, so a line that
        // disagrees is a fault. Beside an .alq it only causes the old .elf to be kept as a backup.
        elf_checked_strictly_ = !alq_existed;
        if (file_exists(files_.elf)) {
            bool unended = false;
            elf_hints_ = read_elf_hints(files_.elf, unended);
            if (unended) tell(files_.elf + ": the unended last line cut off");
        }
        journal_hints_ = read_journal_text(read_whole_file(files_.journal));
        alq_out_.emplace(durable_file::append_to(files_.alq));
        // Written from an .elf alone, the .alq goes again when the run fails
        // before the new .elf is in place.
        alq_from_old_elf_ = !alq_existed && file_exists(files_.elf);
        if (alq_from_old_elf_) register_temporary_file(files_.alq);
        created_file fresh = create_temporary_beside(files_.elf);
        elf_out_.emplace(fresh.path, std::move(fresh.fd));
        elf_temporary_ = fresh.path;
        last_sync_ = work_clock::now();
    }

    // The new .elf replaces the old one once the .alq holds everything the
    // old one told.
    void put_elf_in_place()
    {
        // Several paths lead here; once the name is empty, further calls do nothing.
        if (elf_temporary_.empty()) return;
        alq_out_->sync();
        elf_out_->sync();
        if (keep_old_elf_ && file_exists(files_.elf))
            tell(files_.elf + ": kept as " + keep_backup_copy(files_.elf) + " (it disagrees with " + files_.alq + ")");
        replace_file(elf_temporary_, files_.elf, replacement_contents::sole_copy);
        elf_out_->renamed(files_.elf);
        elf_temporary_.clear();
        // From here on a failure must leave the .alq standing, so it is no temporary file any
        // more.
        if (alq_from_old_elf_) unregister_temporary_file(files_.alq);
        alq_from_old_elf_ = false;
    }

    // Whether the files know terms beyond the current one: a stop here must
    // not replace the old .elf by a shorter one.
    bool known_beyond() const
    {
        if (reader_ && !reader_->exhausted()) return true;
        return !elf_hints_.empty() && elf_hints_.rbegin()->first > index_;
    }

    // Looks at the .elf alone: unread records of the .alq stay there whatever happens to the .elf.
    // With hints up to index 500 this holds at 499 and no longer at 500.
    bool old_elf_beyond() const { return !elf_hints_.empty() && elf_hints_.rbegin()->first > index_; }

    // A stop within the known terms leaves the old .elf as it is.
    void settle_elf()
    {
        if (elf_temporary_.empty()) return;
        // Without an old .elf there is nothing to protect, so the new one takes the name even when
        // the .alq knows later terms.
        if (!known_beyond() || !file_exists(files_.elf)) {
            put_elf_in_place();
            return;
        }
        elf_out_->close();
        remove_file(elf_temporary_);
        unregister_temporary_file(elf_temporary_);
        elf_temporary_.clear();
        // Tells finish that elf_out_ is closed already.
        elf_abandoned_ = true;
    }

    // Between terms: the .alq and the .elf synced once a second of work,
    // and then the journal removed, when every term it names is complete.
    void sync_if_due(bool now)
    {
        if (!now && work_clock::now() - last_sync_ < sync_interval) return;
        alq_out_->sync();
        elf_out_->sync();
        last_sync_ = work_clock::now();
        // Runs between write_term and advance, so term index_ is itself complete. At index 120
        // hints up to 120 let the journal go, and hints up to 121 keep it. The syncs come first
        // because the journal may hold the only durable copy of a prime.
        if (journal_hints_.empty() || journal_hints_.rbegin()->first <= index_) {
            journal_.remove();
            journal_hints_.clear();
        }
    }

    // Divides the prime p out of n as often as it goes; false when it does not divide.
    static bool divide_prime(mpz_class& n, const mpz_class& p, prime_powers& found)
    {
        // The guard keeps out 1, which would divide for ever in the loop below. For n = 360 and p
        // = 2 the loop leaves 45 and records exponent 3.
        if (p <= 1 || !mpz_divisible_p(n.get_mpz_t(), p.get_mpz_t())) return false;
        prime_power f{p, 0};
        while (mpz_divisible_p(n.get_mpz_t(), p.get_mpz_t())) {
            mpz_divexact(n.get_mpz_t(), n.get_mpz_t(), p.get_mpz_t());
            ++f.exponent;
        }
        found.push_back(f);
        return true;
    }

    // The factors an earlier run found: each must divide and be prime.
    void take_hints(mpz_class& n, const std::vector<mpz_class>& primes, const std::string& source, prime_powers& found)
    {
        for (const mpz_class& p : primes) {
            // Easy primes are left to primes_.divide_out, which runs after the hints. A prime
            // already taken from the .elf no longer divides n, so its repeat in the journal is
            // passed over.
            if (p <= largest_easy_factor || !mpz_divisible_p(n.get_mpz_t(), p.get_mpz_t())) continue;
            bool proven = false;
            // A copy, so that the flag set for hints does not reach the rules the engines work by.
            factoring_rules known = rules_;
            known.regenerating = true;
            if (!accepted_prime(p, known, proven)) {
                // A refused hint costs only time: its part stays in n and is factored like the
                // rest.
                tell(source + ": " + p.get_str() + " at index " + std::to_string(index_) + " is no prime; not used");
                continue;
            }
            divide_prime(n, p, found);
        }
    }

    void check_elf_line(const mpz_class& term, const prime_powers& factors)
    {
        const auto hint = elf_hints_.find(index_);
        if (hint == elf_hints_.end()) return;
        prime_powers given = hint->second;
        // Order and repetition in the line do not count as a difference: 3 * 2 * 2 becomes 2^2 *
        // 3, the form that one_term has already given to factors.
        sort_and_merge(given);
        // Comparing the sizes first keeps the loop within both lists.
        bool same = multiply_out(given) == term && given.size() == factors.size();
        for (std::size_t k = 0; same && k < given.size(); ++k)
            same = given[k].prime == factors[k].prime && given[k].exponent == factors[k].exponent;
        if (same) return;
        if (elf_checked_strictly_)
            fault(files_.elf + ": the line of index " + std::to_string(index_) + " is not term " +
                  std::to_string(index_) + " of the sequence with its factorization");
        keep_old_elf_ = true;
    }

    // False when the sequence stops at this term.
    bool one_term()
    {
        progress_.term_begun(result_.start, index_, decimal_digits(term_));
        // The limits are tested before anything is read or factored, so a term that meets one is
        // left unfinished. With a limit of 100, a term of 99 digits goes on and one of 100 stops.
        if (limits_.digits && decimal_digits(term_) >= *limits_.digits) {
            return stop_unfinished("digits", "reached " + std::to_string(*limits_.digits) + " digits at index " +
                                                 std::to_string(index_));
        }
        if (work_clock::now() >= rules_.deadline)
            return stop_unfinished("time", "time is up at index " + std::to_string(index_));
        stored_factors stored;
        // Taken before collect_term moves the reader; write_term compares the states before and
        // after to see whether the file ended within this term.
        const bool was_exhausted = !reader_ || reader_->exhausted();
        if (reader_) {
            const term_records got = reader_->collect_term(index_, stored);
            if (got != term_records::collected)
                fault(files_.alq + ": damaged records at term " + std::to_string(index_));
        }
        mpz_class n = term_;
        prime_powers found;
        for (int k = 0; k < stored.count; ++k)
            if (!divide_prime(n, from_tal(stored.factor[k]), found)) {
                std::fflush(stdout);
                std::puts("E R R O R:  Non factor read.");
                fault(files_.alq + ": a stored factor of term " + std::to_string(index_) + " does not divide it");
            }
        // Hints are only offers: one that does not divide is passed over, whereas a stored factor
        // that does not divide ends the run.
        const auto elf_hint = elf_hints_.find(index_);
        if (elf_hint != elf_hints_.end()) {
            std::vector<mpz_class> primes;
            for (const prime_power& f : elf_hint->second) primes.push_back(f.prime);
            take_hints(n, primes, files_.elf, found);
        }
        const auto journal_hint = journal_hints_.find(index_);
        if (journal_hint != journal_hints_.end()) take_hints(n, journal_hint->second, files_.journal, found);
        primes_.divide_out(n, found);
        // A term that began with .alq records still unread counts as regenerated, and
        // report_probable then stays silent.
        rules_.regenerating = !was_exhausted;
        if (n > 1) {
            bool proven = false;
            if (small_primes::surely_prime_cofactor(n) || accepted_prime(n, rules_, proven)) {
                // When surely_prime_cofactor says yes, accepted_prime is not called and proven
                // stays false; asking again keeps such a prime from being reported as merely
                // probable.
                if (!small_primes::surely_prime_cofactor(n) && !proven) report_probable(n);
                found.push_back({n, 1});
            } else {
                // Before long work the new .elf takes its name, unless the old
                // one still tells terms it does not hold yet: those lines are
                // the only copy of their factors (and, from an .elf alone, not
                // yet checked).
                if (!old_elf_beyond()) put_elf_in_place();
                // On false stop_unfinished has recorded the ending, and nothing of this term is
                // written as complete.
                if (!factor_with_engines(n, found)) return false;
            }
        }
        sort_and_merge(found);
        // The last check before writing covers every source of factors alike. A missing or wrong
        // factor would give a wrong successor and so falsify all later terms.
        if (multiply_out(found) != term_)
            fault("the factors of term " + std::to_string(index_) + " do not multiply to it");
        // Checked before the term is written, so that a strict disagreement ends the run without
        // it. The sync precedes advance because it relies on index_ still naming the term just
        // written.
        check_elf_line(term_, found);
        write_term(found, was_exhausted, stored.count);
        sync_if_due(false);
        return advance(found);
    }

    void report_probable(const mpz_class& p)
    {
        if (!limits_.quiet && !rules_.regenerating)
            tell(sized_prime(p) + " at index " + std::to_string(index_) +
                 " is a strong probable prime (BPSW), not proven");
    }

    bool factor_with_engines(const mpz_class& n, prime_powers& found)
    {
        factoring_reports reports;
        // Each prime goes to the journal under the term's index when it is reported, so a later
        // run can pick it up through take_hints if this one stops first.
        reports.prime_found = [this](const mpz_class& p) { journal_.keep(index_, p); };
        // Before an engine goes on with the term, the primes found so far are
        // made durable: the engine may work for hours.
        reports.refused = [this](const std::string& line) { tell(line); };
        reports.engine = [this](const std::string& what) {
            journal_.make_durable();
            progress_.engine(what);
        };
        const cofactor_work work = factor_cofactor(n, rules_, results_, reports);
        for (const mpz_class& p : work.probable) report_probable(p);
        // On a stop these primes go no further than found, which one_term discards; what lasts is
        // their entry in the journal.
        for (const mpz_class& p : work.primes) found.push_back({p, 1});
        switch (work.outcome) {
            case cofactor_outcome::factored: return true;
            case cofactor_outcome::too_large:
                return stop_unfinished("needs_nfs", "needs a number field sieve: C" +
                                                        std::to_string(decimal_digits(work.composite)) + " at index " +
                                                        std::to_string(index_));
            case cofactor_outcome::out_of_time:
                return stop_unfinished("time", "time is up at index " + std::to_string(index_));
            case cofactor_outcome::unsplit:
                // Of the three stops only this one changes the exit code; a composite too large or
                // a deadline passed is an ordinary end.
                result_.exit_code = exit_code::left_out;
                return stop_unfinished("unsplit", "no engine could split C" +
                                                      std::to_string(decimal_digits(work.composite)) + " at index " +
                                                      std::to_string(index_));
        }
        return false;
    }

    void write_term(const prime_powers& found, bool was_exhausted, int stored_count)
    {
        std::string records;
        if (!term_record_bytes(index_, found, stored_count, records))
            fault("term " + std::to_string(index_) + " has a factor beyond what a .alq record holds");
        // The .alq had records of this term and ran out with them, so a run may have ended between
        // two records of one term, and the rest may be appended. A false was_exhausted implies
        // that reader_ is set, which the dereference needs.
        const bool file_ended_here = !was_exhausted && reader_->exhausted() && stored_count > 0;
        if (!records.empty()) {
            // Records may only go to the end of the sequence. With later terms still unread, an
            // append would land behind them, out of order.
            if (!was_exhausted && !file_ended_here)
                fault(files_.alq + ": term " + std::to_string(index_) +
                      " has a difficult factor that the file does not hold");
            alq_out_->append(records);
        }
        // Written for regenerated terms too, because the new .elf starts empty and has to hold the
        // sequence from index 0.
        elf_out_->append(elf_term_line(index_, term_, found));
        note_term();
    }

    void note_term()
    {
        // Also reached for a term left unfinished, so last_index may name a term without its
        // factorization.
        result_.last_index = index_;
        result_.last_term = term_.get_str();
        result_.digits = static_cast<int>(result_.last_term.size());
        if (index_ == 0 || term_ > largest_) {
            largest_ = term_;
            result_.largest_index = index_;
            result_.largest_digits = result_.digits;
        }
    }

    // Returns false so that callers can end the loop by returning this call.
    bool stop_unfinished(const std::string& ending, const std::string& why)
    {
        // When later terms are known no unfinished line is written, and settle_elf decides which
        // .elf stays.
        if (!known_beyond()) {
            put_elf_in_place();
            elf_out_->append(elf_unfinished_line(index_, term_));
        }
        note_term();
        // Makes settle_journal treat index_ as incomplete.
        unfinished_ = true;
        result_.stop_index = index_;
        result_.ending = ending;
        result_.why = why;
        return false;
    }

    // Adds an .elf line with the value alone, as the run ends before next is factored. index_
    // stays on the last complete term, which settle_journal relies on.
    bool stop_closing(const mpz_class& next, const std::string& ending, const std::string& why)
    {
        elf_out_->append(elf_value_line(index_ + 1, next));
        result_.stop_index = index_ + 1;
        result_.ending = ending;
        result_.why = why;
        return false;
    }

    bool advance(const prime_powers& found)
    {
        // For 12 = 2^2 * 3 the divisors sum to 28, and 28 - 12 gives the successor 16.
        const mpz_class next = aliquot_successor(term_, found);
        // Stored before the comparison below, so that a term equal to its own successor is found
        // as a cycle of length 1.
        recent_.push_back({index_, term_});
        if (recent_.size() > cycle_memory) recent_.pop_front();
        result_.stop_index = index_;
        if (next == 1) {
            // The stop index counts the 1, but no .elf line is written for it.
            result_.stop_index = index_ + 1;
            result_.ending = "one";
            result_.why = "reached 1 after the prime at index " + std::to_string(index_);
            return false;
        }
        // Values listed here end the run on entry, without going once round the cycle.
        for (const cycle_value& c : cycle_values)
            if (next == c.value) {
                result_.cycle_length = c.length;
                return stop_closing(next, "cycle",
                                    "enters the cycle of " + std::to_string(c.value) + " at index " +
                                        std::to_string(index_ + 1));
            }
        for (const auto& [i, t] : recent_)
            if (t == next) {
                // If the successor of term 7 equals term 4, the length is 7 + 1 - 4 = 4.
                result_.cycle_length = index_ + 1 - i;
                return stop_closing(next, "cycle",
                                    "cycle of length " + std::to_string(result_.cycle_length) + " at index " +
                                        std::to_string(index_ + 1));
            }
        // Tested after 1 and the cycles, so a sequence that ends right at the limit is reported by
        // its own ending.
        if (limits_.to_index && index_ >= *limits_.to_index) {
            result_.ending = "to_index";
            result_.why = "index " + std::to_string(index_) + " reached";
            return false;
        }
        // Tested before the increment, so index_ does not pass the last index.
        if (index_ == last_term_index) {
            result_.ending = "index_limit";
            result_.why = "the last index, " + std::to_string(index_);
            return false;
        }
        if (next >= term_limit_)
            return stop_closing(next, "limit",
                                "the term of index " + std::to_string(index_ + 1) + " is above 10^" +
                                    std::to_string(term_limit_exponent));
        ++index_;
        term_ = next;
        return true;
    }

    // The journal stays while it names a term that is not complete: the
    // term left unfinished, or one an earlier run left and this one did not
    // reach.
    void settle_journal()
    {
        // Signed and wider than the index, because term 0 left unfinished gives -1; in 32 unsigned
        // bits that would wrap to the largest index and make every journal entry look complete.
        const std::int64_t complete_through = static_cast<std::int64_t>(index_) - (unfinished_ ? 1 : 0);
        const bool open_term = unfinished_ && journal_.holds(index_);
        const bool earlier_term = !journal_hints_.empty() && journal_hints_.rbegin()->first > complete_through;
        if (open_term || earlier_term)
            journal_.make_durable();
        else
            journal_.remove();
    }

    void finish()
    {
        progress_.clear();
        settle_elf();
        alq_out_->close();
        if (!elf_abandoned_) elf_out_->close();
        if (reader_) reader_->close();
        // Settled last, after the .alq and .elf that take over the journal's primes are closed.
        settle_journal();
    }

    sequence_files files_;
    const run_limits& limits_;
    // Owned by extend_sequence; a reference, so that fault can release it early.
    std::optional<lock_file>& lock_;
    factoring_rules rules_;
    engine_results results_;
    small_primes primes_;
    term_journal journal_;
    progress_line progress_;
    mpz_class term_;
    mpz_class largest_;
    mpz_class term_limit_;
    std::uint32_t index_ = 0;
    std::deque<std::pair<std::uint32_t, mpz_class>> recent_;
    std::optional<alq_reader> reader_;
    std::optional<durable_file> alq_out_;
    std::optional<durable_file> elf_out_;
    // Holds a name only while the new .elf waits beside the old one; fault, put_elf_in_place and
    // settle_elf all go by this.
    std::string elf_temporary_;
    // Not cleared after loading, unlike journal_hints_: its highest index tells how far the old
    // .elf reached.
    hint_map elf_hints_;
    journal_entries journal_hints_;
    bool elf_checked_strictly_ = false;
    bool alq_from_old_elf_ = false;
    bool unfinished_ = false;
    bool keep_old_elf_ = false;
    bool elf_abandoned_ = false;
    work_clock::time_point last_sync_;
    extension_result result_;
};

}  // namespace

extension_result extend_sequence(const std::string& name, const run_limits& limits)
{
    sequence_files files;
    files.base = base_of(name);
    files.alq = files.base + std::string(alq_extension);
    files.elf = files.base + std::string(elf_extension);
    files.journal = files.base + ".jnl";
    files.lock = files.base + ".lock";
    const std::string_view digits = start_value_digits(file_part(files.base));
    // A refusal leaves start empty, by which extend_names knows that there is no summary to print.
    extension_result failed;
    if (digits.empty()) {
        note(name + ": the name is no start value");
        failed.exit_code = exit_code::not_found;
        return failed;
    }
    const mpz_class start{std::string(digits)};
    if (start < 2) {
        note(name + ": a start value below 2 has no terms to extend");
        failed.exit_code = exit_code::usage;
        return failed;
    }
    // Counts bits: 2^short_tal_bits has one bit more than allowed and is refused, while the number
    // just below it passes.
    if (mpz_sizeinbase(start.get_mpz_t(), 2) > static_cast<std::size_t>(short_tal_bits)) {
        note(name + ": the start value is beyond the capacity of a term (2^" + std::to_string(short_tal_bits) +
             "); left out");
        failed.exit_code = exit_code::left_out;
        return failed;
    }
    // Taken after the checks on the name, so a refused name touches no lock, and before any file
    // of the sequence is read or cut.
    std::optional<lock_file> lock = lock_file::take(files.lock);
    if (!lock) {
        note(name + ": another run is extending this sequence (" + files.lock + " is locked); left out");
        failed.exit_code = exit_code::left_out;
        return failed;
    }
    // lock outlives the temporary object, so on a normal return it is released only after finish
    // has closed the files.
    return extension(files, start, limits, lock).run();
}

}  // namespace seqextend
