#pragma once
// The PARI library: prime proofs (Pocklington-Lehmer, APR-CL), the strong probable-prime test
// (BPSW) and whole factorizations, the quadratic sieve (MPQS) among them.
// One session per program, opened before the first call.

#include <gmpxx.h>

#include <vector>

namespace seqextend {

class pari_session {
public:
    pari_session();
    ~pari_session();
    pari_session(const pari_session&) = delete;
    pari_session& operator=(const pari_session&) = delete;
};

// Whether n is prime, proven by Pocklington-Lehmer (small n, or n - 1
// easily factored) or APR-CL.
bool pari_proves_prime(const mpz_class& n);
// Whether n passes the strong probable-prime test BPSW.
bool pari_strong_probable_prime(const mpz_class& n);

// How PARI is asked to factor.
enum class pari_method {
    everything,  // rho, SQUFOF, ECM and MPQS, as PARI chooses
    sieve_only,  // the quadratic sieve alone (MPQS), after ECM has been run
};

// The prime factors PARI reports for n, with repeats for exponents; they are
// PARI's word and still to be checked.
std::vector<mpz_class> pari_factor(const mpz_class& n, pari_method method);

}  // namespace seqextend
