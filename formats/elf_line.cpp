#include "formats/elf_line.h"

#include <cstddef>
#include <cstdint>

#include "tal/conversions.h"
#include "tal/next_number.h"

namespace {

// Decimal digits of the largest value a slot of `limbs` limbs can hold
// (2^(16 limbs) - 1 has fewer than 16 * log10(2) * limbs + 1 digits, and
// 4.82 > 16 * log10(2) = 4.8165).
constexpr std::size_t most_digits(int limbs) { return static_cast<std::size_t>(limbs) * 482 / 100 + 1; }

// Digits of a 16-bit number at most (65535).
constexpr std::size_t small_number_digits = 5;

std::string_view without_leading_zeros(std::string_view digits)
{
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos)
        return digits.empty() ? digits : digits.substr(digits.size() - 1);
    return digits.substr(first);
}

// Reads an index or an exponent; false when it is 65536 or more.
bool digits_to_small(std::string_view digits, std::uint16_t& value)
{
    digits = without_leading_zeros(digits);
    if (digits.size() > small_number_digits)
        return false;
    std::uint32_t v = 0;
    for (char c : digits)
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
    if (v >= elf_small_number_limit)
        return false;
    value = static_cast<std::uint16_t>(v);
    return true;
}

constexpr int tal_bits = tal_capacity * limb_bits;

// Significant bits of a number above 0.
int bit_length(tal_cref a)
{
    int n = tal_limbs(a);
    return n * limb_bits - leading_zero_bits(a.words[n]);
}

// The largest number of a full tal.
const tal& largest_tal()
{
    static const tal value = [] {
        tal t;
        t.words[0] = static_cast<limb>(2 * tal_capacity);
        for (int i = 1; i <= tal_capacity; ++i)
            t.words[i] = 0xFFFF;
        return t;
    }();
    return value;
}

// product := f * product (both above 0) when the result fits a full tal.
// Returns false otherwise; product is then spoilt.
bool multiply_within_capacity(tal_cref f, tal& product)
{
    // The usual case, decided by the lengths alone.
    if (tal_limbs(f) + tal_limbs(product) <= tal_capacity) {
        tal_mul(f, product, product);
        return true;
    }
    int bits = bit_length(f) + bit_length(product);
    if (bits <= tal_bits) {
        tal_mul(f, product, product);
        return true;
    }
    if (bits > tal_bits + 1)
        return false;
    // The product has tal_bits or one more. With product = 2h + odd it is
    // 2 (f h) + odd f, where f h has at most tal_bits bits.
    bool odd = (product.words[1] & 1) != 0;
    tal_shift_right(product, 1);
    tal_mul(f, product, product);
    if (bit_length(product) == tal_bits)
        return false;
    tal_shift_left(product, 1);
    if (odd) {
        tal room;
        tal_sub(largest_tal(), product, room);
        if (tal_compare(f, room) > 0)
            return false;
        tal_add(product, f, product);
    }
    return true;
}

// product := w * product (w above 0) when the result fits a full tal.
bool multiply_by_word(std::uint64_t w, tal& product)
{
    if (w == 1)
        return true;
    tal_slot<word_tal_capacity> f;
    word_to_tal(w, f);
    return multiply_within_capacity(f, product);
}

// The kind of a line with a term that ends at term_end: a term line when
// another number follows, otherwise closing or unfinished by whether a '='
// follows.
elf_line_kind kind_after_term(std::string_view text, std::size_t term_end)
{
    std::size_t pos = term_end;
    std::string_view digits;
    if (next_number(text, pos, digits))
        return elf_line_kind::term;
    return text.find('=', term_end) == std::string_view::npos ? elf_line_kind::closing : elf_line_kind::unfinished;
}

void stop(elf_line& line, elf_line_outcome outcome, std::string_view digits)
{
    line.outcome = outcome;
    line.stopped_digits = without_leading_zeros(digits);
}

}  // namespace

bool digits_to_slot(std::string_view digits, tal_ref slot)
{
    digits = without_leading_zeros(digits);
    if (digits.size() > most_digits(slot.capacity))
        return false;
    return try_string_to_tal(digits, slot);
}

void parse_elf_line(std::string_view text, elf_line& line)
{
    line.index_too_big = false;
    line.index = 0;
    tal_set_small(0, line.term);
    line.factors.count = 0;
    line.exponents_too_big = 0;
    line.outcome = elf_line_outcome::ok;
    line.kind = elf_line_kind::no_numbers;
    line.index_digits = {};
    line.stopped_digits = {};

    std::size_t pos = 0;
    std::string_view digits;
    // A line without digits reads as index 0 and term 0, as the empty runs
    // give 0.
    if (!next_number(text, pos, digits))
        return;
    line.kind = elf_line_kind::index_only;
    line.index_digits = without_leading_zeros(digits);
    if (!digits_to_small(digits, line.index)) {
        line.index_too_big = true;
        line.index = 0;
    }
    if (!next_number(text, pos, digits))
        return;
    line.kind = kind_after_term(text, pos);
    if (!digits_to_slot(digits, line.term)) {
        stop(line, elf_line_outcome::term_too_big, digits);
        return;
    }

    factor_list& list = line.factors;
    while (next_number(text, pos, digits)) {
        if (list.full()) {
            line.outcome = elf_line_outcome::too_many_factors;
            return;
        }
        int n = list.count;
        if (!digits_to_slot(digits, list.factor[n])) {
            stop(line, elf_line_outcome::factor_too_big, digits);
            return;
        }
        list.exponent[n] = 1;
        list.count = n + 1;
        if (pos < text.size() && text[pos] == '^') {
            std::uint16_t exponent = 0;
            if (next_number(text, pos, digits) && !digits_to_small(digits, exponent)) {
                ++line.exponents_too_big;
                exponent = 1;
            }
            list.exponent[n] = exponent;
        }
    }
}

bool multiply_factors(const factor_list& factors, tal& product)
{
    for (int i = 0; i < factors.count; ++i) {
        if (factors.exponent[i] > 0 && tal_is_zero(factors.factor[i])) {
            tal_set_small(0, product);
            return true;
        }
    }
    tal_set_small(1, product);
    // Most factors of a line are small. Those of one 64-bit word are
    // gathered into `gathered` as long as it holds their product, and only
    // then multiplied into the product: one multiplication of the whole
    // product for several factors.
    std::uint64_t gathered = 1;
    for (int i = 0; i < factors.count; ++i) {
        const short_tal& f = factors.factor[i];
        // Ones leave the product as it is; skipping them keeps the loop
        // short whatever the exponent, since every other factor at least
        // doubles the product and so reaches the limit within tal_bits rounds.
        if (tal_is_small(f, 1))
            continue;
        if (tal_limbs(f) <= word_tal_capacity) {
            const std::uint64_t v = tal_to_word(f);
            for (unsigned e = 0; e < factors.exponent[i]; ++e) {
                if (gathered <= UINT64_MAX / v) {
                    gathered *= v;
                    continue;
                }
                if (!multiply_by_word(gathered, product))
                    return false;
                gathered = v;
            }
            continue;
        }
        for (unsigned e = 0; e < factors.exponent[i]; ++e) {
            if (!multiply_within_capacity(f, product))
                return false;
        }
    }
    return multiply_by_word(gathered, product);
}

bool leaves_cofactor(tal_cref term, const factor_list& factors, tal& cofactor)
{
    tal product, remainder;
    if (tal_is_zero(term) || !multiply_factors(factors, product) || tal_is_zero(product))
        return false;
    if (tal_compare(product, term) >= 0)
        return false;
    tal_divmod(term, product, cofactor, remainder);
    return tal_is_zero(remainder);
}
