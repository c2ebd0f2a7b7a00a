#pragma once
// The 6542 primes below 65536, kept in primetab.bin (13084 bytes: the primes
// as 16-bit little-endian words, ascending, nothing else).

#include <array>
#include <string>
#include <string_view>

#include "tal/prime_bounds.h"
#include "tal/tal.h"

namespace numbers {

constexpr int prime_table_bytes = 2 * prime_table_size;
constexpr const char* prime_table_file = "primetab.bin";

// The places searched for primetab.bin, in this order: "/kq7/", "./", "../",
// "/tal/" and the directory chosen at build time (SEQTOOLS_PRIME_DIR).
constexpr int prime_dir_count = 5;
extern const std::array<std::string_view, prime_dir_count> prime_dirs;

// prime_table[0] = 2, ..., prime_table[6541] = 65521.
extern std::array<limb, prime_table_size> prime_table;

// Library start-up: channel 1 := the screen, channel_count := 1, then
// read_prime_table.
void tal_init();
// Fills prime_table from primetab.bin, creating the file first when none is
// found; screen: "Primetable is being read now!    " and 65521. A loaded
// table that is not the primes below 65536 gives one warning line naming the
// file, and the computed table is used instead.
void read_prime_table();
// Returns the directory under which primetab.bin was found (the first of
// "/kq7/", "./", "../", "/tal/" and the build-time directory), or "" after
// generating and writing it in the current directory.
std::string find_prime_table();
// Fills prime_table[0 .. count-1] with the first count primes and reports on
// the screen.
void make_prime_table(int count);

}  // namespace numbers
