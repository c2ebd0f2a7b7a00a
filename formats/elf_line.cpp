#include "formats/elf_line.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "tal/conversions.h"

using namespace numbers;

namespace formats {

namespace {

// Decimal digits of the largest value a slot of `limbs` limbs can hold
// (2^(16 limbs) - 1 has fewer than 16 * log10(2) * limbs + 1 digits, and
// 4.82 > 16 * log10(2) = 4.8165).
constexpr std::size_t most_digits(int limbs) { return static_cast<std::size_t>(limbs) * 482 / 100 + 1; }

std::string_view without_leading_zeros(std::string_view digits)
{
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos) return digits.empty() ? digits : digits.substr(digits.size() - 1);
    return digits.substr(first);
}

// Reads an index or an exponent; false when it is 65536 or more.
bool run_to_small(const decimal_run& run, std::uint16_t& value)
{
    if (!run.fits_wide || run.value >= elf_small_number_limit) return false;
    value = static_cast<std::uint16_t>(run.value);
    return true;
}

// Reads a run into a number slot, the usual short run by its wide value.
bool run_to_slot(const decimal_run& run, tal_ref slot)
{
    if (run.fits_wide) {
        wide_to_tal(run.value, slot);
        return true;
    }
    return digits_to_slot(run.significant, slot);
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
        for (int i = 1; i <= tal_capacity; ++i) t.words[i] = 0xFFFF;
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
    if (bits > tal_bits + 1) return false;
    // The product has tal_bits or one more. With product = 2h + odd it is
    // 2 (f h) + odd f, where f h has at most tal_bits bits.
    bool odd = (product.words[1] & 1) != 0;
    tal_shift_right(product, 1);
    tal_mul(f, product, product);
    if (bit_length(product) == tal_bits) return false;
    tal_shift_left(product, 1);
    if (odd) {
        tal room;
        tal_sub(largest_tal(), product, room);
        if (tal_compare(f, room) > 0) return false;
        tal_add(product, f, product);
    }
    return true;
}

// product := w * product (w above 0) when the result fits a full tal.
bool multiply_by_word(std::uint64_t w, tal& product)
{
    if (w == 1) return true;
    tal_slot<word_tal_capacity> f;
    word_to_tal(w, f);
    return multiply_within_capacity(f, product);
}

// The kind of a line whose term ends at term_end: a term line when another
// number follows, otherwise closing or unfinished by whether a '=' follows.
elf_line_kind kind_after_term(std::string_view text, std::size_t term_end, bool factor_follows)
{
    if (factor_follows) return elf_line_kind::term;
    return text.find('=', term_end) == std::string_view::npos ? elf_line_kind::closing : elf_line_kind::unfinished;
}

// Resets every field of a line to what a line without digits gives.
void clear(elf_line& line)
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
    line.wide_term_known = false;
    line.wide_term = 0;
    line.wide_product_known = false;
    line.wide_product = 1;
    line.factors_in_order = false;
}

void stop(elf_line& line, elf_line_outcome outcome, std::string_view digits)
{
    line.outcome = outcome;
    line.stopped_digits = without_leading_zeros(digits);
}

// The usual line read straight into 128-bit values, eight characters at a
// time (tal/decimal_run.h).
namespace plain_reading {

using namespace decimal_chars;

constexpr std::uint64_t powers_of_ten[chunk_chars + 1] = {
    1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000,
};

// Chunks of digits whose value always fits a 64-bit word.
constexpr int word_chunks = 2;

// What a run of digits that reaches 2^128 reads as. 2^128 - 1 itself reads
// so too: a line with it is read the long way.
constexpr decimal_wide too_big_for_wide = ~decimal_wide{0};

// The value of the run of more than eight digits at `start`; `stop` is set
// behind it. Up to decimal_wide_digits digits (leading zeros counted) no
// value can reach 2^128, and only the rare longer run is multiplied with a
// check. The values travel in registers, not through memory: the two
// halves of a 128-bit value written apart and read as one stall the
// processor.
decimal_wide read_long_run(const char* start, const char* begin, const char* end, const char*& stop)
{
    const char* p = start;
    // The first sixteen digits in one word (below 10^16 < 2^64).
    std::uint64_t low = 0;
    for (int k = 0; k < word_chunks; ++k) {
        const chunk x = load(p, begin, end);
        const chunk others = ~digit_bits(x) & top_bits;
        const int count = others == 0 ? chunk_chars : bytes_before(others);
        if (count > 0) low = low * powers_of_ten[count] + digits_value(x, count);
        p += count;
        if (count < chunk_chars) {
            stop = p;
            return low;
        }
    }
    decimal_wide value = low;
    for (;;) {
        const chunk x = load(p, begin, end);
        const chunk others = ~digit_bits(x) & top_bits;
        const int count = others == 0 ? chunk_chars : bytes_before(others);
        if (count == 0) {
            // The run ended with the eight characters before.
            stop = p;
            return value;
        }
        const std::uint64_t part = digits_value(x, count);
        p += count;
        if (static_cast<std::size_t>(p - start) <= decimal_wide_digits) {
            value = value * powers_of_ten[count] + part;
        } else {
            decimal_wide scaled = 0;
            if (!wide_mul(value, powers_of_ten[count], scaled) || scaled + part < part) return too_big_for_wide;
            value = scaled + part;
        }
        if (count < chunk_chars) {
            stop = p;
            return value;
        }
    }
}

// Finds the next run of digits from p on and reads it, moving p behind it;
// `found` tells whether there is one. The usual run, behind a few
// separators, lies within the eight characters loaded first.
inline decimal_wide next_run(const char*& p, const char* begin, const char* end, bool& found)
{
    for (; p < end; p += chunk_chars) {
        const chunk x = load(p, begin, end);
        const chunk marks = digit_bits(x);
        if (marks == 0) continue;
        found = true;
        const int skip = bytes_before(marks);
        p += skip;
        const chunk others = ~marks & top_bits & (~chunk{0} << (char_bits * skip));
        if (others == 0) return read_long_run(p, begin, end, p);
        const int count = bytes_before(others) - skip;
        p += count;
        return digits_value(x >> (char_bits * skip), count);
    }
    found = false;
    return 0;
}

// slot := v, as two 64-bit words: a copy of v in one piece would read back
// the two halves just written apart, which the processor cannot forward.
inline void put_wide(decimal_wide& slot, decimal_wide v)
{
    constexpr int half_bits = 64;
    std::uint64_t halves[2] = {static_cast<std::uint64_t>(v), static_cast<std::uint64_t>(v >> half_bits)};
    if constexpr (std::endian::native == std::endian::big) std::swap(halves[0], halves[1]);
    std::memcpy(&slot, halves, sizeof halves);
}

inline bool is_small(decimal_wide value) { return value < elf_small_number_limit; }

}  // namespace plain_reading

}  // namespace

bool digits_to_slot(std::string_view digits, tal_ref slot)
{
    digits = without_leading_zeros(digits);
    if (digits.size() > most_digits(slot.capacity)) return false;
    return try_string_to_tal(digits, slot);
}

void parse_elf_line(std::string_view text, elf_line& line)
{
    clear(line);
    std::size_t pos = 0;
    decimal_run run;
    // A line without digits reads as index 0 and term 0, as the empty runs
    // give 0.
    if (!next_decimal_run(text, pos, run)) return;
    line.kind = elf_line_kind::index_only;
    line.index_digits = run.significant;
    if (!run_to_small(run, line.index)) {
        line.index_too_big = true;
        line.index = 0;
    }
    if (!next_decimal_run(text, pos, run)) return;
    const decimal_run term = run;
    const std::size_t term_end = pos;
    bool more = next_decimal_run(text, pos, run);
    line.kind = kind_after_term(text, term_end, more);
    if (!run_to_slot(term, line.term)) {
        stop(line, elf_line_outcome::term_too_big, term.significant);
        return;
    }
    line.wide_term_known = term.fits_wide;
    line.wide_term = term.value;

    factor_list& list = line.factors;
    bool product_known = true;
    bool in_order = true;
    decimal_wide product = 1;
    decimal_wide previous = 0;
    for (; more; more = next_decimal_run(text, pos, run)) {
        if (list.full()) {
            line.outcome = elf_line_outcome::too_many_factors;
            return;
        }
        int n = list.count;
        if (!run_to_slot(run, list.factor[n])) {
            stop(line, elf_line_outcome::factor_too_big, run.significant);
            return;
        }
        const decimal_wide factor = run.value;
        const bool wide = run.fits_wide;
        in_order = in_order && wide && (n == 0 || factor > previous);
        previous = factor;
        list.exponent[n] = 1;
        list.count = n + 1;
        if (pos < text.size() && text[pos] == '^') {
            std::uint16_t exponent = 0;
            if (next_decimal_run(text, pos, run) && !run_to_small(run, exponent)) {
                ++line.exponents_too_big;
                exponent = 1;
            }
            list.exponent[n] = exponent;
        }
        product_known = product_known && wide && wide_mul_power(factor, list.exponent[n], product);
    }
    line.wide_product_known = product_known;
    line.wide_product = product;
    line.factors_in_order = in_order;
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
        if (tal_is_small(f, 1)) continue;
        if (tal_limbs(f) <= word_tal_capacity) {
            const std::uint64_t v = tal_to_word(f);
            for (unsigned e = 0; e < factors.exponent[i]; ++e) {
                if (gathered <= UINT64_MAX / v) {
                    gathered *= v;
                    continue;
                }
                if (!multiply_by_word(gathered, product)) return false;
                gathered = v;
            }
            continue;
        }
        for (unsigned e = 0; e < factors.exponent[i]; ++e) {
            if (!multiply_within_capacity(f, product)) return false;
        }
    }
    return multiply_by_word(gathered, product);
}

bool leaves_cofactor(tal_cref term, const factor_list& factors, tal& cofactor)
{
    tal product, remainder;
    if (tal_is_zero(term) || !multiply_factors(factors, product) || tal_is_zero(product)) return false;
    if (tal_compare(product, term) >= 0) return false;
    tal_divmod(term, product, cofactor, remainder);
    return tal_is_zero(remainder);
}

bool read_plain_elf_line(std::string_view text, plain_elf_line& line)
{
    using namespace plain_reading;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    bool found = false;
    const decimal_wide index = next_run(p, begin, end, found);
    if (!found || !is_small(index)) return false;
    line.index = static_cast<std::uint16_t>(index);
    const decimal_wide term = next_run(p, begin, end, found);
    if (!found || term == 0 || term == too_big_for_wide) return false;
    put_wide(line.term, term);
    int n = 0;
    decimal_wide product = 1;
    decimal_wide previous = 0;
    for (;;) {
        const decimal_wide factor = next_run(p, begin, end, found);
        if (!found) break;
        if (factor == too_big_for_wide || n == factor_list_capacity || (n > 0 && factor <= previous)) return false;
        std::uint16_t exponent = 1;
        if (p < end && *p == '^') {
            const decimal_wide e = next_run(p, begin, end, found);
            if (!found || e == 0 || !is_small(e)) return false;
            exponent = static_cast<std::uint16_t>(e);
        }
        if (!wide_mul_power(factor, exponent, product)) return false;
        put_wide(line.factor[n], factor);
        line.exponent[n] = exponent;
        previous = factor;
        ++n;
    }
    line.count = n;
    return n > 0 && product == term;
}

}  // namespace formats
