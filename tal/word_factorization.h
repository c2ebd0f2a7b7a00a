#pragma once
// Factorizations of numbers below 2^64 on machine words: trial division by
// the primes of the table through their inverses modulo 2^64 (no division),
// exact division by other factors, sigma in 128 bits and the text
// "2^3 * 3 * 5^2". Most terms of a sequence are this small, and for them the
// multi-limb numbers cost more than the arithmetic they do.

#include <cstdint>

#include "tal/prime_runs.h"

namespace numbers {

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 word_product;

// Every entry is at least 2 and divides the number, so their product divides
// it too: a number below 2^64 has fewer than 64 entries.
constexpr int word_factor_capacity = 64;

// A factorization in progress: the factors found, in the order found, and
// the part of the number not yet divided out.
struct word_factorization {
    std::uint64_t factor[word_factor_capacity];
    unsigned exponent[word_factor_capacity];
    int count = 0;
    std::uint64_t cofactor = 1;
};

// Divides the primes of the range out of w.cofactor (above 0) as
// tal_divide_out_primes does on a number, and returns what it returns. With
// the root stop it may go a few primes past the root, which can only find
// the prime cofactor itself: the entries then hold it and the cofactor is 1,
// the factorization the same.
bool word_divide_out_primes(word_factorization& w, const prime_range& range);

// Appends f (f >= 2) with its exponent in the cofactor; false, with nothing
// changed, when f does not divide it.
bool word_divide_out_factor(word_factorization& w, std::uint64_t f);

// Appends the cofactor as a factor of exponent 1 unless it is 1.
void word_add_cofactor(word_factorization& w);

// Sorts the entries ascending, merging equal ones.
void sort_word_factors(word_factorization& w);

// sigma of the product of the entries' prime powers (distinct, sorted,
// their product below 2^64), and that product: sigma lies below 2^128.
struct word_sums {
    word_product sigma;
    word_product product;
};
word_sums word_divisor_sum(const word_factorization& w);

// The most characters of a factorization's text: 15 primes of 20 digits with
// exponents and separators bound it generously.
constexpr int word_factor_text_room = word_factor_capacity * 8 + 20 * 16;

// Writes the text of the sorted entries at `out` ("2^3 * 3 * 5^2", an
// exponent 1 not written); returns one past the last character.
char* put_word_factors(const word_factorization& w, char* out);

// The limbs of a number of a double word (at most eight limbs) as the value.
constexpr int double_word_limbs = 8;
word_product tal_to_word_product(tal_cref t);

// t := v; t must have room for eight limbs.
void word_product_to_tal(word_product v, tal_ref t);
#endif

}  // namespace numbers
