#pragma once
// Factorizations of numbers below 2^128 on pairs of machine words: the same
// steps as tal/word_factorization.h one size up, for the terms of 20 to 38
// digits. The run residues of Hensel's reduction decide divisibility by the
// table's primes; exact division by a prime goes through its inverse modulo
// 2^128; sigma needs a third word.

#include <cstdint>

#include "tal/prime_runs.h"
#include "tal/word_factorization.h"

namespace numbers {

#if defined(__SIZEOF_INT128__)

// Every entry is at least 2 and divides the number: fewer than 128 of them.
constexpr int double_word_factor_capacity = 128;

struct double_word_factorization {
    word_product factor[double_word_factor_capacity];
    unsigned exponent[double_word_factor_capacity];
    int count = 0;
    word_product cofactor = 1;
};

// Divides the primes with table index below `end` out of the cofactor
// (above 0), appending each that divides with its exponent, ascending.
void double_word_divide_out_primes(double_word_factorization& w, int end);

// Appends f (f >= 2) with its exponent in the cofactor; false, with nothing
// changed, when f does not divide it.
bool double_word_divide_out_factor(double_word_factorization& w, word_product f);

// Appends the cofactor as a factor of exponent 1 unless it is 1.
void double_word_add_cofactor(double_word_factorization& w);

// Sorts the entries ascending, merging equal ones.
void sort_double_word_factors(double_word_factorization& w);

// A number of three words, least significant first.
struct triple_word {
    std::uint64_t w[3];
};

// sigma of the product of the (sorted, distinct) entries' powers into
// sigma, and whether their product equals n. False also when a power sum
// or sigma would not fit its words, which no factorization of a number
// below 2^128 reaches; sigma is then unspecified.
bool double_word_divisor_sum(const double_word_factorization& w, word_product n, triple_word& sigma,
                             bool& product_is_n);

// The most characters of the text: 127 entries of 39 digits with exponents.
constexpr int double_word_factor_text_room = double_word_factor_capacity * (39 + 8 + 3);

// Writes the text of the sorted entries at `out`; returns one past the last.
char* put_double_word_factors(const double_word_factorization& w, char* out);

// t := the three-word value; t must have room for twelve limbs.
void triple_word_to_tal(const triple_word& v, tal_ref t);

#endif

}  // namespace numbers
