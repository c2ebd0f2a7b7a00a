#pragma once
// The bounds of the table of small primes: the table itself (tal/prime_table.h)
// and the runs of its primes that trial division works with (tal/prime_runs.h)
// both build on them.

namespace numbers {

constexpr int prime_bound = 65536;  // every prime of the table lies below it
constexpr int prime_table_size = 6542;

}  // namespace numbers
