#pragma once
// The relations of the quadratic sieve, Y^2 = (product of factor-base
// primes) * S^2 (mod N): those found whole, and pairs of partial relations
// with the same large prime L, which combine into one with S = L.

#include <gmpxx.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace seqextend {

struct siqs_relation {
    mpz_class y;
    std::vector<std::uint32_t> factors;  // factor-base indices, with repeats
    mpz_class square_part = 1;           // S
};

class siqs_relations {
public:
    explicit siqs_relations(const mpz_class& n) : n_(n) {}

    void add_full(siqs_relation relation);
    // A relation whose product lacks one large prime outside the base.
    void add_partial(siqs_relation relation, std::uint64_t large_prime);

    std::size_t size() const { return relations_.size(); }
    std::size_t partials() const { return partials_.size(); }
    const std::vector<siqs_relation>& relations() const { return relations_; }

private:
    mpz_class n_;
    std::vector<siqs_relation> relations_;
    std::unordered_map<std::uint64_t, siqs_relation> partials_;
};

// The columns (factor-base indices) in which a relation's product has an
// odd exponent, in rising order.
std::vector<std::uint32_t> odd_columns(const siqs_relation& relation);

}  // namespace seqextend
