#include "seqcheck/sequence_checker.h"

#include <algorithm>
#include <utility>

#include "seqcheck/aliquot_successor.h"
#include "seqcheck/factor_primality.h"
#include "seqcheck/number_display.h"
#include "tal/conversions.h"

namespace {

bool has_value(wide_line_kind kind) { return kind != wide_line_kind::no_numbers && kind != wide_line_kind::index_only; }

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\r\f\v") == std::string_view::npos; }

bool is_cycle_value(tal_cref t)
{
    return std::any_of(std::begin(cycle_values), std::end(cycle_values),
                       [&](std::uint16_t v) { return tal_is_small(t, v); });
}

std::string decimal(tal_cref t)
{
    std::string s;
    tal_append_decimal(t, s);
    return s;
}

std::string limit_text(std::size_t digits) { return " of " + std::to_string(digits) + " digits, beyond the 60-limb range"; }

}  // namespace

void sequence_checker::error(std::size_t line, std::string text)
{
    report_.problems.push_back({line, severity::error, std::move(text)});
}

void sequence_checker::warning(std::size_t line, std::string text)
{
    report_.problems.push_back({line, severity::warning, std::move(text)});
}

void sequence_checker::check_line(std::string_view text)
{
    ++line_number_;
    parse_wide_elf_line(text, line_);
    if (line_.kind == wide_line_kind::no_numbers) {
        if (!is_blank(text))
            warning(line_number_, "a line without numbers");
        return;
    }
    if (have_previous_ && previous_kind_ == wide_line_kind::closing)
        error(previous_line_, "a closing line before the last line");
    if (have_previous_ && previous_kind_ == wide_line_kind::unfinished)
        error(previous_line_, "an unfinished factorization before the last line");
    ++report_.terms;

    check_index();
    bool compared = check_succession();
    check_capacity();
    if (has_value(line_.kind) && line_.problem != wide_line_problem::term_too_big && !compared &&
        tal_is_zero(line_.term))
        error(line_number_, "the term 0");

    verified_ = false;
    prime_term_ = false;
    next_successor_ = successor_state::unknown;
    if (line_.kind == wide_line_kind::term && line_.problem == wide_line_problem::none)
        check_factorization();
    note_last_line();

    have_previous_ = true;
    previous_line_ = line_number_;
    previous_kind_ = line_.kind;
    previous_index_known_ = !line_.index_too_big;
    previous_index_ = line_.index;
    successor_ = next_successor_;
    if (successor_ == successor_state::known)
        tal_copy(next_, expected_);
}

void sequence_checker::check_index()
{
    if (line_.index_too_big) {
        error(line_number_, "the index " + shown_digits(line_.index_text) + " is above " +
                                std::to_string(largest_line_index));
        return;
    }
    if (line_.index == largest_line_index && line_.kind != wide_line_kind::closing)
        error(line_number_, "the index " + std::to_string(largest_line_index) + " on a line other than a closing line");
    if (have_previous_ && previous_index_known_ && line_.index != previous_index_ + 1)
        error(line_number_, "index " + std::to_string(line_.index) + ", expected " +
                                std::to_string(previous_index_ + 1));
}

bool sequence_checker::check_succession()
{
    if (!has_value(line_.kind) || line_.problem == wide_line_problem::term_too_big)
        return false;
    switch (successor_) {
    case successor_state::unknown:
        return false;
    case successor_state::beyond_range:
        error(line_number_, "the successor of the previous term is beyond the 60-limb range");
        return true;
    case successor_state::known:
        if (tal_compare(line_.term, expected_) != 0)
            error(line_number_, "the term does not follow from the previous one, expected " + shown_number(expected_));
        return true;
    }
    return false;
}

void sequence_checker::check_capacity()
{
    switch (line_.problem) {
    case wide_line_problem::none:
        break;
    case wide_line_problem::term_too_big:
        error(line_number_, "a term" + limit_text(line_.problem_digits));
        break;
    case wide_line_problem::factor_too_big:
        error(line_number_, "a factor" + limit_text(line_.problem_digits));
        break;
    case wide_line_problem::exponent_too_big:
        error(line_number_, "an exponent above " + std::to_string(largest_exponent));
        break;
    case wide_line_problem::too_many_factors:
        error(line_number_, "more than " + std::to_string(wide_factor_list_capacity) + " factors");
        break;
    }
    if (line_.kind == wide_line_kind::index_only)
        error(line_number_, "no term after the index");
}

void sequence_checker::check_factorization()
{
    const wide_factor_list& factors = line_.factors;
    tal product;
    bool fits = multiply_out(factors, product);
    bool product_ok = fits && tal_compare(product, line_.term) == 0;
    if (!fits)
        error(line_number_, "the factors multiply to more than 60 limbs, not to the term");
    else if (!product_ok)
        error(line_number_, "the factors multiply to " + shown_number(product) + ", not to the term");

    bool all_prime = true;
    for (std::size_t i = 0; i < factors.size(); ++i) {
        bool tested_before = std::any_of(factors.begin(), factors.begin() + static_cast<std::ptrdiff_t>(i),
                                         [&](const wide_factor& f) { return tal_compare(f.factor, factors[i].factor) == 0; });
        if (tested_before)
            continue;
        if (factor_primality(factors[i].factor) == primality::composite) {
            error(line_number_, "the factor " + shown_number(factors[i].factor) + " is not prime");
            all_prime = false;
        }
    }
    check_factor_order();

    verified_ = product_ok && all_prime;
    if (!verified_)
        return;
    wide_factor_list merged = factors;
    sort_and_merge(merged);
    std::erase_if(merged, [](const wide_factor& f) { return f.exponent == 0; });
    prime_term_ = merged.size() == 1 && merged[0].exponent == 1;
    next_successor_ = aliquot_successor(merged, line_.term, next_) ? successor_state::known
                                                                  : successor_state::beyond_range;
}

void sequence_checker::check_factor_order()
{
    const wide_factor_list& factors = line_.factors;
    bool unordered = false, repeated = false;
    for (std::size_t i = 1; i < factors.size(); ++i) {
        int c = tal_compare(factors[i - 1].factor, factors[i].factor);
        if (c > 0 && !unordered) {
            warning(line_number_, "the factors are not in ascending order: " + shown_number(factors[i].factor) +
                                      " after " + shown_number(factors[i - 1].factor));
            unordered = true;
        }
        if (c == 0 && !repeated) {
            warning(line_number_, "the factor " + shown_number(factors[i].factor) + " is written twice");
            repeated = true;
        }
    }
    for (const wide_factor& f : factors)
        if (f.exponent == 0)
            warning(line_number_, "the exponent 0 on the factor " + shown_number(f.factor));
}

void sequence_checker::note_last_line()
{
    report_.last_index = line_.index_text;
    last_has_value_ = has_value(line_.kind) && line_.problem != wide_line_problem::term_too_big;
    if (line_.problem == wide_line_problem::term_too_big)
        report_.digits = line_.problem_digits;
    else
        report_.digits = last_has_value_ ? decimal_digits(line_.term) : 0;
    if (last_has_value_)
        tal_copy(line_.term, last_value_);
}

sequence_report sequence_checker::finish()
{
    sequence_report& r = report_;
    if (!have_previous_) {
        r.ending = sequence_ending::empty;
    } else if (last_has_value_ && tal_is_small(last_value_, 1)) {
        r.ending = sequence_ending::one;
    } else if (last_has_value_ && is_cycle_value(last_value_)) {
        r.ending = sequence_ending::cycle;
        r.cycle_value = decimal(last_value_);
    } else if (previous_kind_ == wide_line_kind::closing) {
        r.ending = sequence_ending::limit;
    } else if (previous_kind_ == wide_line_kind::unfinished) {
        r.ending = sequence_ending::unfinished;
    } else if (verified_ && prime_term_) {
        r.ending = sequence_ending::one;
    } else if (verified_ && successor_ == successor_state::known &&
               (is_cycle_value(expected_) || tal_compare(expected_, last_value_) == 0)) {
        // The successor of the last term starts a cycle, or the term is a
        // perfect number, its own successor.
        r.ending = sequence_ending::cycle;
        r.cycle_value = decimal(expected_);
    } else {
        r.ending = sequence_ending::open;
    }
    std::stable_sort(r.problems.begin(), r.problems.end(),
                     [](const check_problem& a, const check_problem& b) { return a.line < b.line; });
    return std::move(r);
}
