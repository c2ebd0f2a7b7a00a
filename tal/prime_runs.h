#pragma once
// Trial division by the primes below 65536 in runs. The primes, ascending,
// are grouped into runs whose product fits a 64-bit word. A number is reduced
// modulo the product of a run once (one word division per word of the
// number), and each prime of the run is then tested on that one-word
// remainder without a division: for p = 2^k * u with u odd, p divides r
// exactly when rotr(r * u^-1 mod 2^64, k) <= (2^64 - 1) / p, and that value
// is then r / p (Granlund and Montgomery, "Division by invariant integers
// using multiplication", 1994). The tables are constants built at compile
// time; they hold the same primes as the loaded prime table.

#include <array>
#include <bit>
#include <cstdint>

#include "tal/factor_list.h"
#include "tal/prime_bounds.h"
#include "tal/tal.h"

namespace numbers {

// A prime of the table prepared for divisibility tests on words.
struct prime_divisor {
    std::uint64_t inverse;       // of the prime's odd part, modulo 2^64
    std::uint64_t max_quotient;  // (2^64 - 1) / p
    limb prime;
    std::uint8_t twos;  // the exponent of 2 in p (1 for 2, else 0)

    // r / p when p divides r; a value above max_quotient otherwise.
    constexpr std::uint64_t quotient_or_more(std::uint64_t r) const { return std::rotr(r * inverse, twos); }
    constexpr bool divides(std::uint64_t r) const { return quotient_or_more(r) <= max_quotient; }
};

// The divisibility test of an odd prime of the table alone, in 16 bytes:
// the passes over many primes read four of them from one cache line.
struct prime_test {
    std::uint64_t inverse;       // of the prime, modulo 2^64
    std::uint64_t max_quotient;  // (2^64 - 1) / p

    constexpr bool divides(std::uint64_t r) const { return r * inverse <= max_quotient; }
};

// Primes first .. first + count - 1 of the table, whose product fits a word;
// the product is kept normalized (shifted left until its top bit is set)
// with its reciprocal for word division.
// An odd product also has its inverse modulo 2^64 (0 for the even first
// run): Hensel's reduction from the low word then gives a value that the
// run's primes divide exactly when they divide the number, with a shorter
// chain of dependent operations than division from the top.
struct prime_run {
    std::uint64_t normalized_product;
    std::uint64_t reciprocal;
    std::uint64_t product;
    std::uint64_t product_inverse;
    int shift;
    int first;
    int count;
};

// The number of runs the primes below 65536 form.
constexpr int prime_run_count = 1577;

// The primes of the table, prepared for tests; the runs, ascending; and for
// each prime the index of its run.
extern const std::array<prime_divisor, prime_table_size> prime_divisors;
extern const std::array<prime_run, prime_run_count> prime_runs;
// The tests of table entries 1 .. prime_table_size - 1 (the odd primes);
// entry 0, for 2, holds no valid test.
constexpr std::size_t prime_test_alignment = 64;
alignas(prime_test_alignment) extern const std::array<prime_test, prime_table_size> prime_tests;
// The primes themselves, two bytes each, beside their tests.
extern const std::array<limb, prime_table_size> prime_values;
extern const std::array<std::uint16_t, prime_table_size> prime_run_index;

// The prime of table index j (0 <= j < prime_table_size) prepared for tests.
inline const prime_divisor& prime_divisor_at(int j) { return prime_divisors[static_cast<std::size_t>(j)]; }
// The run that holds table entry j.
inline const prime_run& prime_run_of(int j) { return prime_runs[prime_run_index[static_cast<std::size_t>(j)]]; }

// a mod the product of the run's primes; a may be any valid number.
std::uint64_t tal_mod_run(tal_cref a, const prime_run& run);

// Divides a by the prime p (p >= 2) as often as it goes, in place; returns
// how often. p need only be prime for the count to be its exponent: any
// p >= 2 is divided out as often as it divides.
unsigned tal_divide_out(tal_ref a, limb p);

// Which primes of the table a pass tries, and whether it stops at the square
// root.
struct prime_range {
    int begin;       // table index of the first prime
    int end;         // one past the last (at most prime_table_size)
    bool root_stop;  // stop after the first prime whose square exceeds the rest
};

// Divides the primes of the range out of a (above 0) in place, in ascending
// order, appending each one that divides to the list as a one-limb factor
// with its exponent. Without the root stop the pass ends early once a is 1.
// With it, the pass stops after the first prime p (dividing or not) with
// p^2 > a, and returns true; false when every prime of the range was tried.
// A full list is a broken precondition.
bool tal_divide_out_primes(tal_ref a, const prime_range& range, factor_list& list);

}  // namespace numbers
