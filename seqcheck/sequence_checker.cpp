/*
 * Checks an aliquot sequence fed one line at a time. check_line parses a line, compares its index
 * and term with what the previous line with numbers led to expect, then checks its factors; only a
 * sound factorization yields the expected term for the next line. Problems gather in held_ and
 * pass through release to the report and the listing. The previous_ members, expected_ and
 * held_back_ carry state from line to line, so lines must come in file order, with one call of
 * finish after the last.
 */
#include "seqcheck/sequence_checker.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "seqcheck/factor_primality.h"
#include "seqcheck/number_display.h"
#include "tal/conversions.h"
#include "tal/divisor_sum.h"
#include "tal/factor_list.h"

using namespace numbers;
using namespace formats;

namespace seqcheck {

namespace {

bool has_value(elf_line_kind kind)
{
    return kind == elf_line_kind::closing || kind == elf_line_kind::unfinished || kind == elf_line_kind::term;
}

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\r\f\v") == std::string_view::npos; }

bool is_cycle_value(tal_cref t)
{
    return std::any_of(std::begin(cycle_values), std::end(cycle_values),
                       [&](const cycle_value& c) { return tal_is_small(t, c.value); });
}

std::string decimal(tal_cref t)
{
    std::string s;
    tal_append_decimal(t, s);
    return s;
}

// " of 310 digits, at or above 2^1024"
std::string beyond_text(std::size_t digits, int bits)
{
    return " of " + std::to_string(digits) + " digits, at or above 2^" + std::to_string(bits);
}

}  // namespace

sequence_checker::sequence_checker(problem_listing listing) : listing_(std::move(listing)) {}

void sequence_checker::error(std::size_t line, std::string text)
{
    held_.push_back({line, severity::error, std::move(text)});
}

void sequence_checker::warning(std::size_t line, std::string text)
{
    held_.push_back({line, severity::warning, std::move(text)});
}

void sequence_checker::release()
{
    // An error on the previous line with numbers may be added after warnings of text lines behind
    // it, hence the sort; being stable, it keeps the order of problems within one line.
    std::stable_sort(held_.begin(), held_.end(),
                     [](const check_problem& a, const check_problem& b) { return a.line < b.line; });
    for (const check_problem& p : held_) {
        report_.note(p);
        if (listing_) listing_(p);
    }
    held_.clear();
    // held_ is empty now, so an old position would point past its end. A held-back error stays
    // pending and goes to the front when it is added later.
    held_back_.position = 0;
}

bool sequence_checker::awaiting_later_lines() const
{
    return held_back_.present || (have_previous_ && (previous_kind_ == elf_line_kind::closing ||
                                                     previous_kind_ == elf_line_kind::unfinished));
}

void sequence_checker::check_line(std::string_view text)
{
    ++line_number_;
    read_line(text);
    if (line_.kind == elf_line_kind::no_numbers) {
        if (!is_blank(text)) warning(line_number_, "a line without numbers");
        // A text line leaves the previous_ members alone, so the next line with numbers is judged
        // against the last one that had numbers. At the limit the problems go out even while that
        // line is undecided.
        if (!awaiting_later_lines() || held_.size() >= held_problem_limit) release();
        return;
    }
    // A line with numbers has followed the partly factored one, so its product error counts after
    // all. If an index error is held at 0, position 1 puts the product error behind it and ahead
    // of the line's factor problems.
    if (held_back_.present) {
        const std::size_t position = std::min(held_back_.position, held_.size());
        held_.insert(held_.begin() + static_cast<std::ptrdiff_t>(position),
                     {held_back_.line, severity::error, std::move(held_back_.text)});
        // The reset also drops the partial factorization, which finish would otherwise report for
        // a later last line.
        held_back_ = {};
    }
    if (have_previous_ && previous_kind_ == elf_line_kind::closing)
        error(previous_line_, "a closing line before the last line");
    if (have_previous_ && previous_kind_ == elf_line_kind::unfinished)
        error(previous_line_, "an unfinished factorization before the last line");
    // Nothing found from here on goes before the lines read so far.
    release();
    ++report_.terms;

    check_index();
    bool compared = check_succession();
    check_capacity();
    if (value_read_ && !compared && tal_is_zero(value_)) error(line_number_, "the term 0");

    // Lines that skip check_factorization must not inherit these results from the line before.
    verified_ = false;
    prime_term_ = false;
    next_known_ = false;
    if (line_.kind == elf_line_kind::term && line_.outcome == elf_line_outcome::ok && line_.exponents_too_big == 0)
        check_factorization();
    note_last_line();

    have_previous_ = true;
    previous_line_ = line_number_;
    previous_kind_ = line_.kind;
    previous_index_known_ = index_known_;
    previous_index_ = index_;
    successor_known_ = next_known_;
    // Copied only after check_succession has used the old expected_, which belonged to this line.
    if (successor_known_) tal_copy(next_, expected_);
    if (!awaiting_later_lines()) release();
}

void sequence_checker::read_line(std::string_view text)
{
    parse_elf_line(text, line_);
    index_known_ = !line_.index_too_big;
    index_ = line_.index;
    // Term indexes are 16-bit; only the closing line after the last one
    // carries 65536.
    if (line_.index_too_big && line_.index_digits == std::to_string(largest_line_index)) {
        index_known_ = true;
        index_ = largest_line_index;
    }
    value_read_ = false;
    if (!has_value(line_.kind)) return;
    if (line_.outcome != elf_line_outcome::term_too_big) {
        tal_copy(line_.term, value_);
        value_read_ = true;
    } else if (line_.kind == elf_line_kind::closing) {
        // A closing value may be too big for a short slot, so its digits are read again into the
        // full-size value_. If that fails too, check_capacity reports it.
        value_read_ = digits_to_slot(line_.stopped_digits, value_);
    }
}

void sequence_checker::check_index()
{
    if (!index_known_) {
        error(line_number_,
              "the index " + shown_digits(line_.index_digits) + " is above " + std::to_string(largest_line_index));
        return;
    }
    if (index_ == largest_line_index && line_.kind != elf_line_kind::closing)
        error(line_number_, "the index " + std::to_string(largest_line_index) + " on a line other than a closing line");
    // The expected index comes from the previous line as written, so a gap is reported once: 5, 7,
    // 8 gives an error at 7 and none at 8.
    if (have_previous_ && previous_index_known_ && index_ != previous_index_ + 1)
        error(line_number_, "index " + std::to_string(index_) + ", expected " + std::to_string(previous_index_ + 1));
}

bool sequence_checker::check_succession()
{
    // Without a sound factorization on the previous line there is nothing to compare with. After
    // 12 = 2^2 * 3 the expected term is 28 - 12 = 16.
    if (!value_read_ || !successor_known_) return false;
    if (tal_compare(value_, expected_) != 0)
        error(line_number_, "the term does not follow from the previous one, expected " + shown_number(expected_));
    return true;
}

void sequence_checker::check_capacity()
{
    const std::size_t digits = line_.stopped_digits.size();
    switch (line_.outcome) {
        case elf_line_outcome::ok: break;
        case elf_line_outcome::term_too_big:
            if (line_.kind != elf_line_kind::closing)
                error(line_number_, "a term" + beyond_text(digits, short_tal_bits));
            else if (!value_read_)
                error(line_number_, "a value" + beyond_text(digits, full_tal_bits));
            break;
        case elf_line_outcome::factor_too_big:
            error(line_number_, "a factor" + beyond_text(digits, short_tal_bits));
            break;
        case elf_line_outcome::too_many_factors:
            error(line_number_, "more than " + std::to_string(factor_list_capacity) + " factors");
            break;
    }
    if (line_.exponents_too_big > 0) error(line_number_, "an exponent above " + std::to_string(largest_exponent));
    if (line_.kind == elf_line_kind::index_only) error(line_number_, "no term after the index");
}

void sequence_checker::check_factorization()
{
    // A wrong product is reported before the factors' own problems.
    const std::size_t position = held_.size();
    tal product;
    const bool fits = multiply_factors(line_.factors, product);
    const bool product_ok = fits && tal_compare(product, line_.term) == 0;
    if (!fits)
        error(line_number_, "the factors multiply to 2^" + std::to_string(full_tal_bits) + " or more, not to the term");
    else if (!product_ok)
        note_wrong_product(product, position);

    bool all_prime = check_primes();
    // Needs the factors as written, so it comes before note_successor, which sorts them in place.
    check_factor_order();
    verified_ = product_ok && all_prime;
    if (verified_) note_successor();
}

void sequence_checker::note_wrong_product(const tal& product, std::size_t position)
{
    std::string text = "the factors multiply to " + shown_number(product) + ", not to the term";
    tal cofactor;
    if (!leaves_cofactor(line_.term, line_.factors, cofactor)) {
        error(line_number_, std::move(text));
        return;
    }
    // For the term 60 with the factors 2 * 3 the cofactor is 10, so the error waits. check_line
    // adds it if another line with numbers follows; otherwise an open ending reports a composite
    // cofactor of 2 digits.
    held_back_.present = true;
    held_back_.line = line_number_;
    held_back_.position = position;
    held_back_.text = std::move(text);
    held_back_.partial = {true, decimal_digits(cofactor), factor_primality(cofactor)};
}

bool sequence_checker::check_primes()
{
    const factor_list& factors = line_.factors;
    bool all_prime = true;
    for (int i = 0; i < factors.count; ++i) {
        // A repeated factor is tested and reported once. The loop goes on after a composite so
        // that each one is named, and a probable prime counts as prime.
        bool tested_before = std::any_of(factors.factor, factors.factor + i,
                                         [&](const short_tal& f) { return tal_compare(f, factors.factor[i]) == 0; });
        if (tested_before) continue;
        if (factor_primality(factors.factor[i]) == primality::composite) {
            error(line_number_, "the factor " + shown_number(factors.factor[i]) + " is not prime");
            all_prime = false;
        }
    }
    return all_prime;
}

void sequence_checker::check_factor_order()
{
    const factor_list& factors = line_.factors;
    // Each flag limits its kind of warning to one per line. Warnings do not keep the line from
    // being verified.
    bool unordered = false, repeated = false;
    for (int i = 1; i < factors.count; ++i) {
        int c = tal_compare(factors.factor[i - 1], factors.factor[i]);
        if (c > 0 && !unordered) {
            warning(line_number_, "the factors are not in ascending order: " + shown_number(factors.factor[i]) +
                                      " after " + shown_number(factors.factor[i - 1]));
            unordered = true;
        }
        if (c == 0 && !repeated) {
            warning(line_number_, "the factor " + shown_number(factors.factor[i]) + " is written twice");
            repeated = true;
        }
    }
    for (int i = 0; i < factors.count; ++i)
        if (factors.exponent[i] == 0)
            warning(line_number_, "the exponent 0 on the factor " + shown_number(factors.factor[i]));
}

void sequence_checker::note_successor()
{
    // The factors are primes that multiply to the term: merged, they are its
    // prime factorization (an exponent 0 contributes nothing).
    factor_list& factors = line_.factors;
    sort_factor_list(factors);
    int powers = 0;
    bool exponent_one = false;
    for (int i = 0; i < factors.count; ++i) {
        if (factors.exponent[i] > 0) {
            ++powers;
            exponent_one = factors.exponent[i] == 1;
        }
    }
    // exponent_one belongs to the last power counted, so it says something only when powers is 1:
    // 7 * 5^0 is a prime term, 7^2 is not.
    prime_term_ = powers == 1 && exponent_one;
    tal_aliquot_sum(factors, line_.term, next_);
    next_known_ = true;
}

void sequence_checker::note_last_line()
{
    report_.last_index = std::string(line_.index_digits);
    last_has_value_ = value_read_;
    report_.digits = value_read_ ? decimal_digits(value_) : line_.stopped_digits.size();
    // read_line clears value_read_ on text lines too, so the last value is kept apart for finish.
    if (value_read_) tal_copy(value_, last_value_);
}

sequence_report sequence_checker::finish()
{
    sequence_report& r = report_;
    // The order of the tests matters: a closing line with the value 1 ends in 1, not at the limit.
    // After the last line expected_ holds that line's own successor, so a verified 1210 = 2 * 5 *
    // 11^2, followed by 1184, ends in a cycle.
    if (!have_previous_) {
        r.ending = sequence_ending::empty;
    } else if (last_has_value_ && tal_is_small(last_value_, 1)) {
        r.ending = sequence_ending::one;
    } else if (last_has_value_ && is_cycle_value(last_value_)) {
        r.ending = sequence_ending::cycle;
        r.cycle_value = decimal(last_value_);
    } else if (previous_kind_ == elf_line_kind::closing) {
        r.ending = sequence_ending::limit;
    } else if (previous_kind_ == elf_line_kind::unfinished) {
        r.ending = sequence_ending::unfinished;
    } else if (verified_ && prime_term_) {
        r.ending = sequence_ending::one;
    } else if (verified_ && successor_known_ &&
               (is_cycle_value(expected_) || tal_compare(expected_, last_value_) == 0)) {
        // The successor of the last term starts a cycle, or the term is a
        // perfect number, its own successor.
        r.ending = sequence_ending::cycle;
        r.cycle_value = decimal(expected_);
    } else {
        r.ending = sequence_ending::open;
        r.partial = held_back_.partial;
    }
    // Must run before the report is moved out, since it still counts problems there. A held-back
    // error is not in held_ and is dropped, as the last line may be partly factored.
    release();
    r.lines = line_number_;
    return std::move(r);
}

}  // namespace seqcheck
