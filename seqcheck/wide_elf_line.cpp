/*
 * Splits a line into index, term and factors by asking next_number for one digit run after
 * another, with pos carrying the place reached. The result is reset first and filled as reading
 * goes on, so an early return keeps what was read so far. The kind is settled before the term is
 * converted and therefore holds even when a number too big stops the reading.
 */
#include "seqcheck/wide_elf_line.h"

#include "formats/elf_line.h"
#include "tal/next_number.h"

namespace {

// Keeps one digit of an all-zero run, so the result is empty only for empty input.
std::string_view without_leading_zeros(std::string_view digits)
{
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos)
        return digits.empty() ? digits : digits.substr(digits.size() - 1);
    return digits.substr(first);
}

// Reads a small number; false when it is above `largest`.
bool digits_to_number(std::string_view digits, std::uint32_t largest, std::uint32_t& value)
{
    digits = without_leading_zeros(digits);
    constexpr std::size_t most_digits = 9;  // below 2^32 whatever they are
    // Ten digits could wrap around: 4294967297 would come out as 1 and pass the limit.
    if (digits.size() > most_digits)
        return false;
    std::uint32_t v = 0;
    for (char c : digits)
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
    if (v > largest)
        return false;
    // Written only on success; a refused number leaves the caller's value alone.
    value = v;
    return true;
}

void stop(wide_elf_line& line, wide_line_problem problem, std::string_view digits)
{
    line.problem = problem;
    // Empty digits, as passed for too many factors, give 0.
    line.problem_digits = without_leading_zeros(digits).size();
}

}  // namespace

void parse_wide_elf_line(std::string_view text, wide_elf_line& line)
{
    line.kind = wide_line_kind::no_numbers;
    line.index_text.clear();
    line.index_too_big = false;
    line.index = 0;
    tal_set_small(0, line.term);
    line.factors.clear();
    line.problem = wide_line_problem::none;
    line.problem_digits = 0;

    std::size_t pos = 0;
    std::string_view digits;
    if (!next_number(text, pos, digits))
        return;
    line.kind = wide_line_kind::index_only;
    // Kept whatever the size: an index of 70000 leaves index at 0 but index_text at "70000".
    line.index_text = without_leading_zeros(digits);
    if (!digits_to_number(digits, largest_line_index, line.index)) {
        line.index_too_big = true;
        line.index = 0;
    }

    if (!next_number(text, pos, digits))
        return;
    const std::size_t term_end = pos;
    // The look-ahead moves its own position, so the loop below still starts at the first factor.
    std::size_t after_term = pos;
    std::string_view factor_digits;
    const bool has_factors = next_number(text, after_term, factor_digits);
    if (has_factors)
        line.kind = wide_line_kind::term;
    else
        line.kind = text.find('=', term_end) == std::string_view::npos ? wide_line_kind::closing
                                                                         : wide_line_kind::unfinished;
    if (!digits_to_slot(digits, line.term)) {
        stop(line, wide_line_problem::term_too_big, digits);
        return;
    }

    while (next_number(text, pos, digits)) {
        // Checked before adding, so a list of exactly the capacity is accepted and only a further
        // factor stops the reading.
        if (line.factors.size() == wide_factor_list_capacity) {
            stop(line, wide_line_problem::too_many_factors, {});
            return;
        }
        wide_factor& f = line.factors.emplace_back();
        if (!digits_to_slot(digits, f.factor)) {
            stop(line, wide_line_problem::factor_too_big, digits);
            return;
        }
        // For "2^3*5" pos is at the '^' after the 2, so 3 becomes its exponent and 5 the next
        // factor, which keeps the default exponent 1.
        if (pos < text.size() && text[pos] == '^') {
            // A '^' with no digits behind it gives the exponent 0.
            f.exponent = 0;
            if (next_number(text, pos, digits) && !digits_to_number(digits, largest_exponent, f.exponent)) {
                stop(line, wide_line_problem::exponent_too_big, digits);
                return;
            }
        }
    }
}
