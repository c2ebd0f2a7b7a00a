#include "seqextend/siqs_relations.h"

#include <algorithm>

namespace seqextend {

void siqs_relations::add_full(siqs_relation relation) { relations_.push_back(std::move(relation)); }

void siqs_relations::add_partial(siqs_relation relation, std::uint64_t large_prime)
{
    const auto [first, inserted] = partials_.try_emplace(large_prime, relation);
    if (inserted) return;
    const siqs_relation& other = first->second;
    // The same Y twice (up to sign) would only give a trivial square.
    if (other.y == relation.y || other.y == -relation.y) return;
    siqs_relation combined;
    combined.y = other.y * relation.y % n_;
    combined.factors = other.factors;
    combined.factors.insert(combined.factors.end(), relation.factors.begin(), relation.factors.end());
    mpz_class large;
    mpz_import(large.get_mpz_t(), 1, 1, sizeof large_prime, 0, 0, &large_prime);
    combined.square_part = large;
    relations_.push_back(std::move(combined));
}

std::vector<std::uint32_t> odd_columns(const siqs_relation& relation)
{
    std::vector<std::uint32_t> factors = relation.factors;
    std::sort(factors.begin(), factors.end());
    std::vector<std::uint32_t> odd;
    for (std::size_t i = 0; i < factors.size();) {
        std::size_t j = i;
        while (j < factors.size() && factors[j] == factors[i]) ++j;
        if ((j - i) % 2 == 1) odd.push_back(factors[i]);
        i = j;
    }
    return odd;
}

}  // namespace seqextend
