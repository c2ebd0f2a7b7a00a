#pragma once
// The polynomials of the self-initialising quadratic sieve for kN:
// Q(x) = (Ax + B)^2 - kN = A g(x), g(x) = Ax^2 + 2Bx + C, A a product of s
// primes of the factor base near sqrt(2kN) / M, and the 2^(s-1) values of B
// (B^2 = kN mod A) visited in Gray-code order, so that a new B moves each
// root of g mod p by one addition.

#include <gmpxx.h>

#include <cstdint>
#include <vector>

#include "seqextend/factor_base.h"

namespace seqextend {

class siqs_polynomials {
public:
    // Polynomials for sieve positions u = x + M in [0, 2M).
    siqs_polynomials(const factor_base& base, std::uint32_t half_width);

    // A new A (a set of primes not used before) with its first B; false
    // when no new A can be found.
    bool next_a();
    // The next B of the current A; false when all of them have been used.
    bool next_b();

    const mpz_class& a() const { return a_; }
    const mpz_class& b() const { return b_; }
    const mpz_class& c() const { return c_; }
    // The positions u (mod p) where p divides g(u - M); meaningless for the
    // sign, for 2 and for the primes of A.
    const std::vector<std::uint32_t>& root1() const { return root1_; }
    const std::vector<std::uint32_t>& root2() const { return root2_; }
    // The factor-base indices of the primes of A.
    const std::vector<std::size_t>& a_indices() const { return a_indices_; }
    bool divides_a(std::size_t index) const { return in_a_[index] != 0; }

private:
    bool choose_a();
    void start_b();
    void start_roots();
    std::uint64_t random();

    const factor_base& base_;
    std::uint32_t half_width_;
    double log_target_;
    std::size_t pool_first_, pool_end_, s_;
    std::uint64_t random_state_;
    std::vector<std::vector<std::size_t>> used_;
    std::vector<std::size_t> a_indices_;
    std::vector<std::uint8_t> in_a_;
    mpz_class a_, b_, c_;
    std::vector<mpz_class> b_terms_;                  // B_l, B = sum of +-B_l
    std::vector<std::uint32_t> gammas_;               // B_l = (A / q_l) gamma_l
    std::vector<int> b_signs_;                        // the current sign of each B_l
    std::vector<std::vector<std::uint32_t>> shifts_;  // 2 B_l / A mod p
    std::vector<std::uint32_t> root1_, root2_;
    std::vector<double> prime_inverses_;  // 1 / p
    std::vector<std::uint32_t> product_, a_inverse_, b_over_a_;
    std::uint32_t b_number_ = 0;
};

}  // namespace seqextend
