#include "seqgrow/advance_term.h"

#include <optional>

#include "platform/text_file.h"
#include "tal/channels.h"
#include "tal/conversions.h"
#include "tal/divisor_sum.h"
#include "tal/double_word_factorization.h"
#include "tal/primality.h"
#include "tal/word_factorization.h"

using namespace platform;
using namespace numbers;
using namespace formats;

namespace seqgrow {

namespace {

#if defined(__SIZEOF_INT128__)
// add_stored_factor for a cofactor of at most two words, f above one limb.
bool add_stored_double_word(const short_tal& f, term_factorization& work)
{
    // A factor longer than the cofactor exceeds it.
    if (tal_limbs(f) > tal_limbs(work.cofactor)) return false;
    const word_product d = tal_to_word_product(f);
    word_product c = tal_to_word_product(work.cofactor);
    if (c % d != 0) return false;
    factor_list& list = work.list;
    if (list.full()) tal_precondition_failed("add_factor", "more distinct primes than a number of a short slot has");
    const int entry = list.count++;
    tal_copy(f, list.factor[entry]);
    list.exponent[entry] = 0;
    do {
        c /= d;
        ++list.exponent[entry];
    } while (c % d == 0);
    word_product_to_tal(c, work.cofactor);
    return true;
}
#endif

// Enters a stored factor f, which must divide the cofactor, with the
// exponent it has there; false when it does not divide.
bool add_stored_factor(const short_tal& f, term_factorization& work)
{
    short_tal& cofactor = work.cofactor;
    if (tal_limbs(f) == 1) {
        if (tal_mod_small(cofactor, f.words[1]) != 0) return false;
        add_factor(f, work);
        return true;
    }
#if defined(__SIZEOF_INT128__)
    if (tal_limbs(cofactor) <= double_word_limbs) return add_stored_double_word(f, work);
#endif
    short_tal quotient, remainder;
    tal_divmod(cofactor, f, quotient, remainder);
    if (!tal_is_zero(remainder)) return false;
    factor_list& list = work.list;
    if (list.full()) tal_precondition_failed("add_factor", "more distinct primes than a number of a short slot has");
    const int entry = list.count++;
    tal_copy(f, list.factor[entry]);
    list.exponent[entry] = 1;
    tal_copy(quotient, cofactor);
    // A cofactor below f is not divisible by it (nor is 1).
    while (tal_compare(cofactor, f) >= 0) {
        tal_divmod(cofactor, f, quotient, remainder);
        if (!tal_is_zero(remainder)) break;
        ++list.exponent[entry];
        tal_copy(quotient, cofactor);
    }
    return true;
}

factor_outcome guided_way(const stored_factors& stored, term_factorization& work)
{
    short_pass(work);
    for (int i = 0; i < stored.count; ++i) {
        const short_tal& f = stored.factor[i];
        // 0 and 1 are no factors; 1 would also divide for ever.
        if (tal_limbs(f) == 1 && f.words[1] <= 1) return factor_outcome::non_factor_read;
        if (!add_stored_factor(f, work)) return factor_outcome::non_factor_read;
    }
    if (!tal_is_small(work.cofactor, 1)) add_factor(work.cofactor, work);
    return factor_outcome::complete;
}

factor_outcome unguided_way(term_factorization& work)
{
    if (full_pass(work)) return factor_outcome::complete;
    // Base 13 alone is fooled by its pseudoprimes; the strong test is not
    // known to be fooled by any number.
    if (!primtest(work.cofactor) || !strong_prime_test(work.cofactor)) return factor_outcome::not_factorable;
    add_factor(work.cofactor, work);
    return factor_outcome::complete;
}

#if defined(__SIZEOF_INT128__)

// The largest term the word path takes: one word.
constexpr int word_term_limbs = word_tal_capacity;

// The guided way on a term below 2^64, with the same decisions.
factor_outcome guided_word_way(const stored_factors& stored, word_factorization& w)
{
    word_divide_out_primes(w, prime_range{0, small_prime_count, false});
    for (int i = 0; i < stored.count; ++i) {
        const short_tal& f = stored.factor[i];
        if (tal_limbs(f) == 1 && f.words[1] <= 1) return factor_outcome::non_factor_read;
        // A factor of more than a word exceeds the cofactor: no divisor.
        if (tal_limbs(f) > word_term_limbs) return factor_outcome::non_factor_read;
        if (!word_divide_out_factor(w, tal_to_word(f))) return factor_outcome::non_factor_read;
    }
    word_add_cofactor(w);
    return factor_outcome::complete;
}

factor_outcome unguided_word_way(word_factorization& w)
{
    if (!word_divide_out_primes(w, prime_range{0, prime_table_size, true})) {
        // A rest above 65521^2 without a small factor: the tests of the
        // number path decide.
        short_tal rest;
        word_to_tal(w.cofactor, rest);
        if (!primtest(rest) || !strong_prime_test(rest)) return factor_outcome::not_factorable;
    }
    word_add_cofactor(w);
    return factor_outcome::complete;
}

// advance_term for a term below 2^64: factors, text and successor on words.
factor_outcome advance_word_term(tal& n, const stored_factors& stored, bool exhausted)
{
    word_factorization w;
    const std::uint64_t value = tal_to_word(n);
    w.cofactor = value;
    const bool guided = !exhausted || stored.count > 0;
    const factor_outcome outcome = guided ? guided_word_way(stored, w) : unguided_word_way(w);
    if (outcome != factor_outcome::complete) return outcome;
    sort_word_factors(w);
    const word_sums sums = word_divisor_sum(w);
    if (sums.product != value) {
        text_writer& screen = text_writer::screen();
        screen.write("E R R O R:   Wrong factorization.");
        screen.end_line();
    }
    static_assert(word_factor_text_room <= text_writer::max_reserve);
    channel_put(word_factor_text_room, [&w](char* out) { return put_word_factors(w, out); });
    if (sums.sigma < value) tal_precondition_failed("advance_term", "sigma(n) < n");
    word_product_to_tal(sums.sigma - value, n);
    return outcome;
}

// The guided way on a term of two words, with the same decisions.
factor_outcome guided_double_word_way(const stored_factors& stored, double_word_factorization& w)
{
    double_word_divide_out_primes(w, small_prime_count);
    for (int i = 0; i < stored.count; ++i) {
        const short_tal& f = stored.factor[i];
        if (tal_limbs(f) == 1 && f.words[1] <= 1) return factor_outcome::non_factor_read;
        if (tal_limbs(f) > double_word_limbs) return factor_outcome::non_factor_read;
        if (!double_word_divide_out_factor(w, tal_to_word_product(f))) return factor_outcome::non_factor_read;
    }
    double_word_add_cofactor(w);
    return factor_outcome::complete;
}

// sigma - n, which is not negative for a factorization of n.
triple_word minus(const triple_word& sigma, word_product n)
{
    triple_word d = sigma;
    const std::uint64_t n0 = static_cast<std::uint64_t>(n), n1 = static_cast<std::uint64_t>(n >> 64);
    const std::uint64_t b0 = d.w[0] < n0 ? 1 : 0;
    d.w[0] -= n0;
    const word_product high = word_product{d.w[1]} - n1 - b0;
    d.w[1] = static_cast<std::uint64_t>(high);
    const std::uint64_t b1 = (high >> 64) != 0 ? 1 : 0;
    if (d.w[2] < b1) tal_precondition_failed("advance_term", "sigma(n) < n");
    d.w[2] -= b1;
    return d;
}

// advance_term for a guided term of two words; nothing when the number path
// has to decide (unguided), with nothing written.
std::optional<factor_outcome> advance_double_word_term(tal& n, const stored_factors& stored, bool exhausted)
{
    if (exhausted && stored.count == 0) return std::nullopt;
    double_word_factorization w;
    const word_product value = tal_to_word_product(n);
    w.cofactor = value;
    const factor_outcome outcome = guided_double_word_way(stored, w);
    if (outcome != factor_outcome::complete) return outcome;
    sort_double_word_factors(w);
    triple_word sigma;
    bool product_is_n = false;
    if (!double_word_divisor_sum(w, value, sigma, product_is_n)) return std::nullopt;
    if (!product_is_n) {
        text_writer& screen = text_writer::screen();
        screen.write("E R R O R:   Wrong factorization.");
        screen.end_line();
    }
    char text[double_word_factor_text_room];
    channel_write(std::string_view(text, static_cast<std::size_t>(put_double_word_factors(w, text) - text)));
    triple_word_to_tal(minus(sigma, value), n);
    return outcome;
}

#endif

}  // namespace

factor_outcome factor_term(tal_cref n, const stored_factors& stored, bool exhausted, term_factorization& work)
{
    tal_copy(n, work.cofactor);
    work.list.count = 0;
    const bool guided = !exhausted || stored.count > 0;
    const factor_outcome outcome = guided ? guided_way(stored, work) : unguided_way(work);
    if (outcome == factor_outcome::complete) sort_factor_list(work.list);
    return outcome;
}

bool verify_factorization(tal_cref n, const factor_list& list) { return factor_list_product_is(list, n); }

factor_outcome advance_term(tal& n, const stored_factors& stored, bool exhausted, term_factorization& work)
{
#if defined(__SIZEOF_INT128__)
    if (tal_has_valid_length(n) && tal_limbs(n) <= word_term_limbs && !tal_is_zero(n) && !tal_is_small(n, 1))
        return advance_word_term(n, stored, exhausted);
    if (tal_has_valid_length(n) && tal_limbs(n) <= double_word_limbs)
        if (const std::optional<factor_outcome> outcome = advance_double_word_term(n, stored, exhausted))
            return *outcome;
#endif
    const factor_outcome outcome = factor_term(n, stored, exhausted, work);
    if (outcome != factor_outcome::complete) return outcome;
    const factor_list& list = work.list;
    tal sigma;
    if (!tal_divisor_sum_checked(list, n, sigma)) {
        text_writer& screen = text_writer::screen();
        screen.write("E R R O R:   Wrong factorization.");
        screen.end_line();
    }
    write_factor_list(list);

    tal_sub(sigma, n, n);
    return outcome;
}

}  // namespace seqgrow
