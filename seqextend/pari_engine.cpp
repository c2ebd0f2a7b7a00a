#include "seqextend/pari_engine.h"

#include <pari/pari.h>

#include <string>

namespace seqextend {

namespace {

// PARI's stack: its start size and how far it may grow for a large sieve.
constexpr std::size_t pari_stack_bytes = std::size_t{64} << 20;
constexpr std::size_t pari_stack_limit = std::size_t{1} << 30;
// The primes PARI precomputes for its own trial division.
constexpr ulong pari_prime_limit = 1u << 20;
// factorint's flags: 2 no first-stage ECM, 4 no rho and SQUFOF, 8 no final
// ECM; what is left is trial division and the quadratic sieve.
constexpr long sieve_only_flags = 2 | 4 | 8;

// Up to this size PARI's Pocklington-Lehmer test (p - 1 factored far
// enough) proves a prime faster than APR-CL: 0.9 ms against 1.3 ms at 30
// digits, 1.6 against 2.7 from 32 to 35. Above it PARI's own choice
// (isprime's flag 0: Pocklington-Lehmer when trial division factors p - 1
// far enough, APR-CL otherwise) beat APR-CL alone on the primes of 276 and
// 564 from 30 to 60 digits, 0.92 s against 1.18 s for the 158 of 36 to 56
// digits.
constexpr std::size_t pocklington_lehmer_digits = 35;
constexpr long pocklington_lehmer_flag = 1;  // isprime's flag for it
constexpr long combined_proof_flag = 0;
constexpr int decimal_base = 10;

GEN to_pari(const mpz_class& n) { return strtoi(n.get_str().c_str()); }

// The text lives on PARI's stack, freed with the caller's frame.
mpz_class from_pari(GEN x) { return mpz_class(itostr(x)); }

}  // namespace

pari_session::pari_session()
{
    // No signal handlers and no error recovery of PARI's own: the program's
    // signals stay the program's. GMP keeps its own memory functions, which
    // GMP-ECM and the program's numbers use too.
    pari_init_opts(pari_stack_bytes, pari_prime_limit, INIT_DFTm | INIT_noINTGMPm);
    paristack_setsize(pari_stack_bytes, pari_stack_limit);
    // One thread: the sieve's threads cost more to start than they save on
    // the sizes handed to it, and parallel work is the caller's to choose.
    sd_nbthreads("1", d_SILENT);
}

pari_session::~pari_session() { pari_close(); }

bool pari_proves_prime(const mpz_class& n)
{
    const pari_sp top = avma;
    const GEN x = to_pari(n);
    const bool prime = mpz_sizeinbase(n.get_mpz_t(), decimal_base) <= pocklington_lehmer_digits
                           ? !gequal0(gisprime(x, pocklington_lehmer_flag))
                           : !gequal0(gisprime(x, combined_proof_flag));
    set_avma(top);
    return prime;
}

bool pari_strong_probable_prime(const mpz_class& n)
{
    const pari_sp top = avma;
    const bool prime = BPSW_psp(to_pari(n)) != 0;
    set_avma(top);
    return prime;
}

std::vector<mpz_class> pari_factor(const mpz_class& n, pari_method method)
{
    const pari_sp top = avma;
    const long flags = method == pari_method::sieve_only ? sieve_only_flags : 0;
    GEN matrix = factorint(to_pari(n), flags);
    GEN primes = gel(matrix, 1);
    GEN exponents = gel(matrix, 2);
    std::vector<mpz_class> found;
    for (long k = 1; k < lg(primes); ++k) {
        const mpz_class p = from_pari(gel(primes, k));
        const long e = itos(gel(exponents, k));
        for (long j = 0; j < e; ++j) found.push_back(p);
    }
    set_avma(top);
    return found;
}

}  // namespace seqextend
