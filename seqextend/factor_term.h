#pragma once
// Factoring the cofactor of a term that trial division and the known
// factors leave: ECM with a rising B1 schedule, then the quadratic sieve
// (the program's own SIQS, PARI's as the fallback) up to the largest
// cofactor allowed; every prime proven
// (Pocklington-Lehmer, APR-CL) up to a size, above it accepted on the
// strong test BPSW.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "seqextend/factor_check.h"
#include "seqextend/prime_power.h"

namespace seqextend {

using work_clock = std::chrono::steady_clock;

struct factoring_rules {
    int max_cofactor_digits = 95;
    // Primes up to this many digits are proven; larger ones pass BPSW only.
    int prove_digits = 300;
    // Up to this size a composite is factored at once after the short ECM
    // run: by the program's sieve (from siqs_from_digits) or PARI's own mix
    // of methods (rho, SQUFOF, its ECM and MPQS). On the terms of 276 from
    // 45 to 60 digits PARI alone took 14 s where GMP-ECM's whole schedule
    // and then PARI's sieve took 22 s. Above it the schedule runs first.
    int pari_direct_digits = 70;
    // The composites that the program's own quadratic sieve (SIQS) takes
    // before PARI: from this size, where it is faster than PARI's factorint
    // after the short ECM run (see docs/seqextend.md), up to the largest it
    // is measured on.
    int siqs_from_digits = 35;
    int siqs_to_digits = 70;
    // Known terms (factors read back from the .alq, the .elf or the
    // journal) are checked by BPSW alone: they were proven when found.
    bool regenerating = false;
    // The threads that run the ECM curves of one cofactor at once.
    int ecm_threads = 1;
    work_clock::time_point deadline = work_clock::time_point::max();
};

enum class cofactor_outcome {
    factored,     // every prime found: `primes`
    too_large,    // a composite above the largest allowed: `composite`
    out_of_time,  // the deadline passed; the primes found so far stay
    unsplit,      // no engine could split a composite: `composite`
};

struct cofactor_work {
    std::vector<mpz_class> primes;    // with repeats
    std::vector<mpz_class> probable;  // primes only known to pass BPSW
    mpz_class composite;
    cofactor_outcome outcome = cofactor_outcome::factored;
};

// What the factoring tells as it goes: every prime found (to be kept at
// once), what an engine returned that was refused, and the engine at work.
struct factoring_reports {
    std::function<void(const mpz_class&)> prime_found;
    std::function<void(const std::string&)> refused;
    std::function<void(const std::string&)> engine;
};

// The number of decimal digits of n (n >= 1).
int decimal_digits(const mpz_class& n);

// Whether n is prime by the rules (proven: by BPSW below 2^64, by
// pari_proves_prime up to prove_digits; above that BPSW alone); `proven`
// tells which.
bool accepted_prime(const mpz_class& n, const factoring_rules& rules, bool& proven);

cofactor_work factor_cofactor(const mpz_class& cofactor, const factoring_rules& rules, engine_results& results,
                              const factoring_reports& reports);

}  // namespace seqextend
