#include "seqextend/siqs_polynomial.h"

#include <algorithm>
#include <cmath>

#include "seqextend/siqs_modular.h"
#include "seqextend/vector_clones.h"

namespace seqextend {

namespace {

// The size preferred for the primes of A: large enough that few of them
// make A, small enough that many sets of them are near the target.
constexpr double preferred_a_prime = 2000;
// The pool of A's primes: those within this factor of the ideal size.
constexpr double pool_width = 1.5;
constexpr std::size_t pool_spare = 4;
constexpr std::size_t min_a_primes = 2;
constexpr int a_attempts = 2000;
constexpr std::size_t draws_per_prime = 16;
// The sequence of A's primes is fixed: a run takes the same polynomials,
// and the same time, every time.
constexpr std::uint64_t random_seed = 0x5137'5eed'0000'0001;

double log_of(const mpz_class& n)
{
    long exponent = 0;
    const double mantissa = mpz_get_d_2exp(&exponent, n.get_mpz_t());
    return std::log(mantissa) + static_cast<double>(exponent) * std::log(2.0);
}

std::uint32_t add_mod(std::uint32_t a, std::uint32_t b, std::uint32_t p)
{
    const std::uint32_t sum = a + b;
    return sum >= p ? sum - p : sum;
}

std::uint32_t sub_mod(std::uint32_t a, std::uint32_t b, std::uint32_t p) { return a >= b ? a - b : a + p - b; }

// Both roots of every prime from `first` to `end` moved by +shift or
// -shift mod p, as the next B asks.
struct root_tables {
    std::uint32_t* root1;
    std::uint32_t* root2;
    const std::uint32_t* shift;
    const std::uint32_t* primes;
};

SEQEXTEND_VECTOR_CLONES
void move_roots_up(const root_tables& tables, std::size_t first, std::size_t end)
{
    std::uint32_t* root1 = tables.root1;
    std::uint32_t* root2 = tables.root2;
    const std::uint32_t* shift = tables.shift;
    const std::uint32_t* primes = tables.primes;
    for (std::size_t i = first; i < end; ++i) {
        root1[i] = add_mod(root1[i], shift[i], primes[i]);
        root2[i] = add_mod(root2[i], shift[i], primes[i]);
    }
}

SEQEXTEND_VECTOR_CLONES
void move_roots_down(const root_tables& tables, std::size_t first, std::size_t end)
{
    std::uint32_t* root1 = tables.root1;
    std::uint32_t* root2 = tables.root2;
    const std::uint32_t* shift = tables.shift;
    const std::uint32_t* primes = tables.primes;
    for (std::size_t i = first; i < end; ++i) {
        root1[i] = sub_mod(root1[i], shift[i], primes[i]);
        root2[i] = sub_mod(root2[i], shift[i], primes[i]);
    }
}

}  // namespace

siqs_polynomials::siqs_polynomials(const factor_base& base, std::uint32_t half_width)
    : base_(base), half_width_(half_width), random_state_(random_seed), in_a_(base.primes.size(), 0),
      root1_(base.primes.size(), 0), root2_(base.primes.size(), 0), prime_inverses_(base.primes.size(), 0),
      product_(base.primes.size(), 0), a_inverse_(base.primes.size(), 0), b_over_a_(base.primes.size(), 0)
{
    for (std::size_t i = base_first_odd_index; i < base.primes.size(); ++i)
        prime_inverses_[i] = 1.0 / static_cast<double>(base.primes[i]);
    log_target_ = 0.5 * log_of(2 * base.kn) - std::log(static_cast<double>(half_width));
    const double largest = base.primes.back();
    const double preferred = std::min(preferred_a_prime, largest / 2);
    s_ = std::max(min_a_primes, static_cast<std::size_t>(std::ceil(log_target_ / std::log(preferred))));
    const double ideal = std::exp(log_target_ / static_cast<double>(s_));
    pool_first_ = base_first_odd_index;
    while (pool_first_ < base.primes.size() && base.primes[pool_first_] < ideal / pool_width) ++pool_first_;
    pool_end_ = pool_first_;
    while (pool_end_ < base.primes.size() && base.primes[pool_end_] < ideal * pool_width) ++pool_end_;
    while (pool_end_ - pool_first_ < s_ + pool_spare && pool_first_ > base_first_odd_index + 1) --pool_first_;
    while (pool_end_ - pool_first_ < s_ + pool_spare && pool_end_ < base.primes.size()) ++pool_end_;
}

std::uint64_t siqs_polynomials::random()
{
    // splitmix64
    std::uint64_t z = (random_state_ += 0x9e37'79b9'7f4a'7c15);
    z = (z ^ (z >> 30)) * 0xbf58'476d'1ce4'e5b9;
    z = (z ^ (z >> 27)) * 0x94d0'49bb'1331'11eb;
    return z ^ (z >> 31);
}

bool siqs_polynomials::choose_a()
{
    const std::size_t pool = pool_end_ - pool_first_;
    for (int attempt = 0; attempt < a_attempts; ++attempt) {
        std::vector<std::size_t> chosen;
        double log_a = 0;
        // A pool with too few usable primes ends the search in a bounded
        // number of draws.
        for (std::size_t draw = 0; chosen.size() + 1 < s_ && draw < draws_per_prime * s_; ++draw) {
            const std::size_t index = pool_first_ + static_cast<std::size_t>(random() % pool);
            if (base_.roots[index] == 0 || std::find(chosen.begin(), chosen.end(), index) != chosen.end()) continue;
            chosen.push_back(index);
            log_a += std::log(static_cast<double>(base_.primes[index]));
        }
        if (chosen.size() + 1 < s_) continue;
        // The last prime brings A closest to the target.
        const double wanted = log_target_ - log_a;
        std::size_t best = 0;
        double best_distance = 1e300;
        for (std::size_t index = base_first_odd_index + 1; index < base_.primes.size(); ++index) {
            if (base_.roots[index] == 0 || std::find(chosen.begin(), chosen.end(), index) != chosen.end()) continue;
            const double distance = std::fabs(std::log(static_cast<double>(base_.primes[index])) - wanted);
            if (distance < best_distance) {
                best_distance = distance;
                best = index;
            }
        }
        if (best == 0) continue;
        chosen.push_back(best);
        std::sort(chosen.begin(), chosen.end());
        if (std::find(used_.begin(), used_.end(), chosen) != used_.end()) continue;
        used_.push_back(chosen);
        for (const std::size_t index : a_indices_) in_a_[index] = 0;
        a_indices_ = chosen;
        for (const std::size_t index : a_indices_) in_a_[index] = 1;
        return true;
    }
    return false;
}

bool siqs_polynomials::next_a()
{
    if (!choose_a()) return false;
    start_b();
    return true;
}

void siqs_polynomials::start_b()
{
    a_ = 1;
    for (const std::size_t index : a_indices_) a_ *= base_.primes[index];
    b_terms_.clear();
    gammas_.clear();
    b_ = 0;
    for (const std::size_t index : a_indices_) {
        const std::uint32_t q = base_.primes[index];
        const mpz_class cofactor = a_ / q;
        const std::uint32_t cofactor_mod = static_cast<std::uint32_t>(mpz_fdiv_ui(cofactor.get_mpz_t(), q));
        std::uint32_t gamma = mul_mod(base_.roots[index], inverse_mod(cofactor_mod, q), q);
        if (gamma > q / 2) gamma = q - gamma;
        gammas_.push_back(gamma);
        b_terms_.push_back(cofactor * gamma);
        b_ += b_terms_.back();
    }
    b_signs_.assign(b_terms_.size(), 1);
    c_ = (b_ * b_ - base_.kn) / a_;
    b_number_ = 0;
    shifts_.assign(b_terms_.size(), std::vector<std::uint32_t>(base_.primes.size(), 0));
    start_roots();
}

namespace {

// a b mod p for a b < 2^53 by a floating quotient (1 / p given), exact to
// one either way, without a division.
std::uint32_t mul_mod_by(std::uint64_t a, std::uint64_t b, std::uint32_t p, double p_inverse)
{
    const std::uint64_t ab = a * b;
    const auto quotient = static_cast<std::int64_t>(static_cast<double>(ab) * p_inverse);
    std::int64_t r = static_cast<std::int64_t>(ab) - quotient * static_cast<std::int64_t>(p);
    r += r < 0 ? p : 0;
    r -= r >= p ? p : 0;
    return static_cast<std::uint32_t>(r);
}

}  // namespace

void siqs_polynomials::start_roots()
{
    // With B_l = (A / q_l) gamma_l: B_l / A = gamma_l / q_l (mod p), and
    // B / A the sum of these; the q_l^-1 by one inversion of their product
    // A. Each step runs over all primes, which are independent of each
    // other: the steps of one prime do not wait for each other. The primes
    // of A come out as zeros, never used.
    const std::size_t size = base_.primes.size();
    const std::size_t s = a_indices_.size();
    const std::uint32_t* primes = base_.primes.data();
    const double* inverses = prime_inverses_.data();
    std::uint32_t* product = product_.data();
    std::uint32_t* b_over_a = b_over_a_.data();
    for (std::size_t i = base_first_odd_index; i < size; ++i) product[i] = 1;
    for (std::size_t l = 0; l < s; ++l) {
        const std::uint32_t q = base_.primes[a_indices_[l]];
        std::uint32_t* prefix = shifts_[l].data();  // the product of the q_j before q_l, for now
        for (std::size_t i = base_first_odd_index; i < size; ++i) {
            prefix[i] = product[i];
            product[i] = mul_mod_by(product[i], q, primes[i], inverses[i]);
        }
    }
    std::uint32_t* inverse = a_inverse_.data();
    for (std::size_t i = base_first_odd_index; i < size; ++i) {
        inverse[i] = inverse_mod(product[i], primes[i]);
        product[i] = inverse[i];  // from here on: the inverse of the q_j up to q_l
        b_over_a[i] = 0;
    }
    for (std::size_t l = s; l-- > 0;) {
        const std::uint32_t q = base_.primes[a_indices_[l]];
        const std::uint32_t gamma = gammas_[l];
        std::uint32_t* shift = shifts_[l].data();
        for (std::size_t i = base_first_odd_index; i < size; ++i) {
            const std::uint32_t p = primes[i];
            const std::uint32_t q_inverse = mul_mod_by(product[i], shift[i], p, inverses[i]);
            product[i] = mul_mod_by(product[i], q, p, inverses[i]);
            const std::uint32_t h = mul_mod_by(gamma, q_inverse, p, inverses[i]);
            b_over_a[i] = add_mod(b_over_a[i], h, p);
            shift[i] = add_mod(h, h, p);
        }
    }
    for (std::size_t i = base_first_odd_index; i < size; ++i) {
        const std::uint32_t p = primes[i];
        const std::uint32_t t_over_a = mul_mod_by(base_.roots[i], inverse[i], p, inverses[i]);
        const std::uint32_t shift = half_width_ % p;
        root1_[i] = add_mod(sub_mod(t_over_a, b_over_a[i], p), shift, p);
        root2_[i] = add_mod(sub_mod(sub_mod(0, t_over_a, p), b_over_a[i], p), shift, p);
    }
}

bool siqs_polynomials::next_b()
{
    ++b_number_;
    if (b_number_ >= (std::uint32_t{1} << (b_terms_.size() - 1))) return false;
    const std::size_t v = static_cast<std::size_t>(__builtin_ctz(b_number_)) + 1;
    const int sign = b_signs_[v];
    // B - 2 sign B_v: each root a^-1 (t - B) moves by sign * 2 B_v / A.
    if (sign > 0) {
        b_ -= 2 * b_terms_[v];
    } else {
        b_ += 2 * b_terms_[v];
    }
    b_signs_[v] = -sign;
    c_ = (b_ * b_ - base_.kn) / a_;
    const root_tables tables{root1_.data(), root2_.data(), shifts_[v].data(), base_.primes.data()};
    if (sign > 0) {
        move_roots_up(tables, base_first_odd_index, base_.primes.size());
    } else {
        move_roots_down(tables, base_first_odd_index, base_.primes.size());
    }
    return true;
}

}  // namespace seqextend
