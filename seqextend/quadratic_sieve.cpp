#include "seqextend/quadratic_sieve.h"

#include <algorithm>

#include "seqextend/factor_base.h"
#include "seqextend/gf2_matrix.h"
#include "seqextend/siqs_parameters.h"
#include "seqextend/siqs_polynomial.h"
#include "seqextend/siqs_relations.h"
#include "seqextend/siqs_sieve.h"
#include "seqextend/siqs_square_root.h"

namespace seqextend {

namespace {

// Relations beyond the base's size: each surplus relation is one more
// dependency, and each dependency splits N with odds of at least one half.
constexpr std::size_t surplus_relations = 64;
constexpr std::size_t first_look_percent = 50;
constexpr std::size_t look_step_percent = 3;
constexpr int decimal_base = 10;

std::optional<mpz_class> perfect_power_root(const mpz_class& n)
{
    if (!mpz_perfect_power_p(n.get_mpz_t())) return std::nullopt;
    mpz_class root;
    for (unsigned long e = 2; e < mpz_sizeinbase(n.get_mpz_t(), 2); ++e)
        if (mpz_root(root.get_mpz_t(), n.get_mpz_t(), e) != 0) return root;
    return std::nullopt;
}

}  // namespace

siqs_outcome quadratic_sieve(const mpz_class& n, const siqs_limits& limits)
{
    siqs_outcome outcome;
    if (mpz_even_p(n.get_mpz_t())) {
        if (n > 2) outcome.factor = mpz_class(2);
        return outcome;
    }
    if ((outcome.factor = perfect_power_root(n))) return outcome;
    const int digits = static_cast<int>(mpz_sizeinbase(n.get_mpz_t(), decimal_base));
    if (digits < siqs_min_digits || digits > siqs_max_digits) return outcome;
    const siqs_parameters parameters = limits.parameters.value_or(siqs_parameters_for(digits));
    outcome.multiplier = knuth_schroeppel_multiplier(n);
    const factor_base base = make_factor_base(n, outcome.multiplier, parameters.base_size);
    outcome.base_size = base.primes.size();
    if (base.factor_of_n) {
        outcome.factor = base.factor_of_n;
        return outcome;
    }
    siqs_sieve sieve(base, parameters);
    siqs_polynomials polynomials(base, sieve.half_width());
    siqs_relations relations(n);
    // Enough relations once the matrix without its singletons has the
    // surplus: looked at from a share of the base's size on, and again
    // after every further step.
    std::vector<std::vector<std::uint32_t>> rows;
    std::size_t next_look = base.primes.size() * first_look_percent / 100;
    const std::size_t look_step = std::max<std::size_t>(1, base.primes.size() * look_step_percent / 100);
    const auto enough = [&]() {
        if (relations.size() < next_look) return false;
        while (rows.size() < relations.size()) rows.push_back(odd_columns(relations.relations()[rows.size()]));
        if (gf2_surplus(rows, base.primes.size()) >= static_cast<long>(surplus_relations)) return true;
        next_look = relations.size() + look_step;
        return false;
    };
    bool stopped = false;
    bool done = false;
    while (!done && !stopped) {
        if (!polynomials.next_a()) {
            stopped = true;
            break;
        }
        do {
            if (sieve.counts().polynomials >= limits.max_polynomials ||
                std::chrono::steady_clock::now() >= limits.deadline) {
                stopped = true;
                break;
            }
            sieve.sieve(polynomials, relations);
            done = enough();
        } while (!done && polynomials.next_b());
    }
    outcome.polynomials = sieve.counts().polynomials;
    outcome.relations = relations.size();
    outcome.full = sieve.counts().full;
    outcome.partial = sieve.counts().partial;
    outcome.candidates = sieve.counts().candidates;
    if (stopped) return outcome;
    while (rows.size() < relations.size()) rows.push_back(odd_columns(relations.relations()[rows.size()]));
    const std::vector<std::vector<std::size_t>> dependencies =
        gf2_dependencies(rows, base.primes.size(), surplus_relations);
    outcome.dependencies = dependencies.size();
    for (const std::vector<std::size_t>& dependency : dependencies) {
        outcome.factor = siqs_square_root(n, base, relations.relations(), dependency);
        if (outcome.factor) return outcome;
    }
    return outcome;
}

}  // namespace seqextend
