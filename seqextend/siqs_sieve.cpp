#include "seqextend/siqs_sieve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "seqextend/vector_clones.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace seqextend {

namespace {

// Primes below this are not sieved: they cost the most updates and carry
// the least logarithm; the threshold counts on their average share.
constexpr std::uint32_t unsieved_prime_limit = 30;
// The threshold in bytes; the logarithms are scaled to it, so that a
// position over it is a byte with its top bit set.
constexpr double threshold_byte = 100;
constexpr std::uint8_t top_bit = 0x80;
// After the interval: bytes for the roots beyond it, spread over several
// so that these additions do not wait for each other.
constexpr std::uint32_t spare_mask = 15;
constexpr std::size_t spare_bytes = spare_mask + 1;
// In the one-block case a root of a prime from the block's size divided by
// this hits at most this many times: all strides are written out.
constexpr std::uint32_t max_written_strides = 8;

// The roots of a prime p (below 2^32 - position) hit the position when p
// divides d = position + p - root (0 < d < 2^32), that is when d p^-1 mod
// 2^32 is at most (2^32 - 1) / p: a product and a comparison for each
// root, without a branch. hits[i] is 1 for those among the primes from
// `first` to `end`, else 0.
struct hit_tables {
    const std::uint32_t* primes;
    const std::uint32_t* root1;
    const std::uint32_t* root2;
    const std::uint32_t* word_inverses;
    const std::uint32_t* quotient_limits;
};

SEQEXTEND_VECTOR_CLONES
void mark_hits(const hit_tables& tables, std::uint32_t position, std::size_t first, std::size_t end, std::uint8_t* hits)
{
    const std::uint32_t* primes = tables.primes;
    const std::uint32_t* root1 = tables.root1;
    const std::uint32_t* root2 = tables.root2;
    const std::uint32_t* word_inverses = tables.word_inverses;
    const std::uint32_t* quotient_limits = tables.quotient_limits;
    for (std::size_t i = first; i < end; ++i) {
        const std::uint32_t shifted = position + primes[i];
        const std::uint32_t inverse = word_inverses[i];
        const std::uint32_t limit = quotient_limits[i];
        hits[i] = static_cast<std::uint8_t>(((shifted - root1[i]) * inverse <= limit) |
                                            ((shifted - root2[i]) * inverse <= limit));
    }
}

// The scan for candidates takes 64 bytes at a time (the interval's length
// is a multiple of it): bit k of the mask is the top bit of byte k, by
// SSE2's byte mask on x86-64, 16 bytes an instruction.
constexpr std::uint32_t scan_bytes = 64;
static_assert(siqs_block_bytes % scan_bytes == 0);

std::uint64_t top_bit_mask(const std::uint8_t* bytes)
{
#if defined(__SSE2__)
    std::uint64_t mask = 0;
    for (std::uint32_t k = 0; k < scan_bytes; k += sizeof(__m128i)) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
        mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(chunk))) << k;
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (std::uint32_t k = 0; k < scan_bytes; ++k)
        if ((bytes[k] & top_bit) != 0) mask |= std::uint64_t{1} << k;
    return mask;
#endif
}

double log2_of(const mpz_class& n)
{
    long exponent = 0;
    const double mantissa = mpz_get_d_2exp(&exponent, n.get_mpz_t());
    return std::log2(mantissa) + static_cast<double>(exponent);
}

// Adds log_p at both roots u1 <= u2 of p and at every p-th byte after them
// in a block of `size` bytes: four strides at a time, then one, while the
// later root is in the block, then the earlier one alone. Leaves u1 and u2
// at the first positions past the block.
[[gnu::always_inline]] inline void sieve_both_roots(std::uint8_t* bytes, std::uint32_t size, std::uint32_t p,
                                                    std::uint8_t log_p, std::uint32_t& u1, std::uint32_t& u2)
{
    const std::uint32_t p2 = 2 * p, p3 = 3 * p, p4 = 4 * p;
    for (; u2 + p3 < size; u1 += p4, u2 += p4) {
        bytes[u1] += log_p;
        bytes[u2] += log_p;
        bytes[u1 + p] += log_p;
        bytes[u2 + p] += log_p;
        bytes[u1 + p2] += log_p;
        bytes[u2 + p2] += log_p;
        bytes[u1 + p3] += log_p;
        bytes[u2 + p3] += log_p;
    }
    for (; u2 < size; u1 += p, u2 += p) {
        bytes[u1] += log_p;
        bytes[u2] += log_p;
    }
    if (u1 < size) {
        bytes[u1] += log_p;
        u1 += p;
    }
}

// The primes of a one-block interval from an eighth of the block on, each
// with both roots, sieved by a fixed number of strides.
struct sieved_primes {
    const std::uint32_t* primes;
    const std::uint8_t* logs;
    const std::uint32_t* root1;
    const std::uint32_t* root2;
    std::uint8_t* bytes;
    std::uint32_t size;

    // Sieves primes i, i + 1, ... below `limit` (and before `end`), which hit
    // the block at least `sure` times and at most `strides` times from each
    // root: the strides past `sure` that fall beyond the block land on a
    // spare byte, a different one for neighbouring primes. Returns the index
    // of the first prime not sieved.
    template <std::uint32_t sure, std::uint32_t strides>
    std::size_t strides_below(std::size_t i, std::size_t end, std::uint32_t limit) const
    {
        for (; i < end && primes[i] < limit; ++i) {
            const std::uint32_t p = primes[i];
            const std::uint8_t log_p = logs[i];
            const std::uint32_t spare = size + (static_cast<std::uint32_t>(i) & spare_mask);
            for (const std::uint32_t u : {root1[i], root2[i]}) {
                for (std::uint32_t k = 0; k < sure; ++k) bytes[u + k * p] += log_p;
                for (std::uint32_t k = sure; k < strides; ++k) bytes[std::min(u + k * p, spare)] += log_p;
            }
        }
        return i;
    }
};

}  // namespace

siqs_sieve::siqs_sieve(const factor_base& base, const siqs_parameters& parameters)
    : base_(base), half_width_(static_cast<std::uint32_t>(parameters.blocks * siqs_block_bytes / 2)),
      logs_(base.primes.size(), 0), word_inverses_(base.primes.size(), 0), quotient_limits_(base.primes.size(), 0),
      hits_(base.primes.size() + sizeof(std::uint64_t), 0), next1_(base.primes.size(), 0),
      next2_(base.primes.size(), 0), interval_(2 * std::size_t{half_width_} + spare_bytes, 0)
{
    const std::size_t size = base.primes.size();
    first_sieved_ = base_first_odd_index;
    while (first_sieved_ < size && base.primes[first_sieved_] < unsieved_prime_limit) ++first_sieved_;
    first_large_ = first_sieved_;
    while (first_large_ < size && base.primes[first_large_] < siqs_block_bytes) ++first_large_;
    first_beyond_ = first_large_;
    while (first_beyond_ < size && base.primes[first_beyond_] < 2 * half_width_) ++first_beyond_;
    for (std::size_t i = base_first_odd_index; i < size; ++i) {
        const std::uint32_t p = base.primes[i];
        // Newton's iteration doubles the correct low bits: p is its own
        // inverse mod 8, so 3 bits, then 6, 12, 24, 48.
        std::uint32_t inverse = p;
        for (int step = 0; step < 4; ++step) inverse *= 2 - p * inverse;
        word_inverses_[i] = inverse;
        quotient_limits_[i] = std::numeric_limits<std::uint32_t>::max() / p;
    }
    const std::uint64_t largest = base.primes.back();
    large_prime_bound_ = largest * parameters.large_prime_multiplier;
    // The unsieved primes' expected share of log2 |g|: 2 log2 p / (p - 1)
    // for an odd prime with two roots, about 1.5 bits for 2.
    double unsieved_bits = 1.5;
    for (std::size_t i = base_first_odd_index; i < first_sieved_; ++i) {
        const double p = base.primes[i];
        unsieved_bits += (base.roots[i] == 0 ? 1.0 : 2.0) * std::log2(p) / (p - 1);
    }
    // |g(x)| is at most about M sqrt(kN / 2) over the interval.
    const double g_bits = std::log2(static_cast<double>(half_width_)) + 0.5 * log2_of(base.kn) - 0.5;
    const double threshold_bits =
        g_bits - std::log2(static_cast<double>(large_prime_bound_)) - unsieved_bits - parameters.threshold_slack_bits;
    const double scale = threshold_byte / threshold_bits;
    for (std::size_t i = first_sieved_; i < size; ++i)
        logs_[i] = static_cast<std::uint8_t>(std::lround(std::log2(static_cast<double>(base.primes[i])) * scale));
    start_value_ = static_cast<std::uint8_t>(top_bit - static_cast<std::uint8_t>(threshold_byte));
}

void siqs_sieve::sieve(const siqs_polynomials& polynomial, siqs_relations& relations)
{
    ++counts_.polynomials;
    if (polynomial.a() != sieved_a_) {
        // A's primes divide g(x) only by chance: not sieved.
        sieved_a_ = polynomial.a();
        sieve_logs_ = logs_;
        for (const std::size_t index : polynomial.a_indices()) sieve_logs_[index] = 0;
    }
    std::memset(interval_.data(), start_value_, interval_.size());
    sieve_small_primes(polynomial);
    sieve_large_primes(polynomial);
    scan(polynomial, relations);
}

void siqs_sieve::sieve_one_block(const siqs_polynomials& polynomial)
{
    const std::uint32_t* primes = base_.primes.data();
    const std::uint8_t* logs = sieve_logs_.data();
    // One block: the roots are where each prime starts, and where it
    // ends matters to no further block. Four strides at a time while a
    // prime hits more than eight times.
    const std::uint32_t* root1 = polynomial.root1().data();
    const std::uint32_t* root2 = polynomial.root2().data();
    std::uint8_t* bytes = interval_.data();
    constexpr std::uint32_t size = siqs_block_bytes;
    const std::size_t large = first_large_;  // the stores below could alias a member
    std::size_t i = first_sieved_;
    for (; i < large && primes[i] < size / max_written_strides; ++i) {
        const std::uint32_t p = primes[i];
        const std::uint8_t log_p = logs[i];
        std::uint32_t u1 = root1[i];
        std::uint32_t u2 = root2[i];
        if (u1 > u2) std::swap(u1, u2);
        sieve_both_roots(bytes, size, p, log_p, u1, u2);
    }
    // A prime from an eighth of the block on hits four to eight times, from
    // a quarter of it two to four times, from half of it one or two times:
    // the strides that may fall past the end land on a spare byte, without
    // a branch.
    const sieved_primes sieved{primes, logs, root1, root2, bytes, size};
    i = sieved.strides_below<4, 8>(i, large, size / 4);
    i = sieved.strides_below<2, 4>(i, large, size / 2);
    sieved.strides_below<1, 2>(i, large, size);
}

void siqs_sieve::sieve_small_primes(const siqs_polynomials& polynomial)
{
    if (2 * std::size_t{half_width_} == siqs_block_bytes) {
        sieve_one_block(polynomial);
        return;
    }
    const std::uint32_t* primes = base_.primes.data();
    const std::uint8_t* logs = sieve_logs_.data();
    std::uint32_t* next1 = next1_.data();
    std::uint32_t* next2 = next2_.data();
    std::copy(polynomial.root1().begin() + static_cast<std::ptrdiff_t>(first_sieved_),
              polynomial.root1().begin() + static_cast<std::ptrdiff_t>(first_large_), next1 + first_sieved_);
    std::copy(polynomial.root2().begin() + static_cast<std::ptrdiff_t>(first_sieved_),
              polynomial.root2().begin() + static_cast<std::ptrdiff_t>(first_large_), next2 + first_sieved_);
    for (std::size_t start = 0; start < 2 * std::size_t{half_width_}; start += siqs_block_bytes) {
        std::uint8_t* bytes = interval_.data() + start;
        constexpr std::uint32_t size = siqs_block_bytes;
        for (std::size_t i = first_sieved_; i < first_large_; ++i) {
            const std::uint32_t p = primes[i];
            const std::uint8_t log_p = logs[i];
            std::uint32_t u1 = next1[i];
            std::uint32_t u2 = next2[i];
            if (u1 > u2) std::swap(u1, u2);
            sieve_both_roots(bytes, size, p, log_p, u1, u2);
            next1[i] = u1 - size;
            next2[i] = u2 - size;
        }
    }
}

void siqs_sieve::sieve_large_primes(const siqs_polynomials& polynomial)
{
    const std::uint32_t end = 2 * half_width_;
    const std::uint32_t* root1 = polynomial.root1().data();
    const std::uint32_t* root2 = polynomial.root2().data();
    const std::uint8_t* logs = sieve_logs_.data();
    const std::uint32_t* primes = base_.primes.data();
    std::uint8_t* bytes = interval_.data();
    const std::size_t size = base_.primes.size();
    std::size_t i = first_large_;
    for (; i < size && primes[i] < end; ++i) {
        const std::uint32_t p = primes[i];
        const std::uint8_t log_p = logs[i];
        for (std::uint32_t u = root1[i]; u < end; u += p) bytes[u] += log_p;
        for (std::uint32_t u = root2[i]; u < end; u += p) bytes[u] += log_p;
    }
    // Beyond the interval's length a root hits at most once; a root past its
    // end lands on one of the spare bytes after it, without a branch.
    for (; i < size; ++i) {
        const std::uint32_t spare = end + (static_cast<std::uint32_t>(i) & spare_mask);
        bytes[std::min(root1[i], spare)] += logs[i];
        bytes[std::min(root2[i], spare)] += logs[i];
    }
}

void siqs_sieve::scan(const siqs_polynomials& polynomial, siqs_relations& relations)
{
    const std::uint8_t* bytes = interval_.data();
    const std::uint32_t end = 2 * half_width_;
    for (std::uint32_t offset = 0; offset < end; offset += scan_bytes) {
        for (std::uint64_t mask = top_bit_mask(bytes + offset); mask != 0; mask &= mask - 1) {
            ++counts_.candidates;
            divide_candidate(offset + static_cast<std::uint32_t>(__builtin_ctzll(mask)), polynomial, relations);
        }
    }
}

void siqs_sieve::divide_candidate(std::uint32_t position, const siqs_polynomials& polynomial, siqs_relations& relations)
{
    const long x = static_cast<long>(position) - static_cast<long>(half_width_);
    // g(x) = (A x + 2B) x + C, Y = A x + B.
    mpz_mul_si(y_.get_mpz_t(), polynomial.a().get_mpz_t(), x);
    mpz_add(g_.get_mpz_t(), y_.get_mpz_t(), polynomial.b().get_mpz_t());
    mpz_add(g_.get_mpz_t(), g_.get_mpz_t(), polynomial.b().get_mpz_t());
    mpz_mul_si(g_.get_mpz_t(), g_.get_mpz_t(), x);
    mpz_add(g_.get_mpz_t(), g_.get_mpz_t(), polynomial.c().get_mpz_t());
    mpz_add(y_.get_mpz_t(), y_.get_mpz_t(), polynomial.b().get_mpz_t());
    siqs_relation relation;
    mpz_ptr g = g_.get_mpz_t();
    if (mpz_sgn(g) == 0) return;
    if (mpz_sgn(g) < 0) {
        relation.factors.push_back(base_sign_index);
        mpz_neg(g, g);
    }
    const auto divide_all = [&](std::size_t index) {
        const std::uint32_t p = base_.primes[index];
        while (mpz_divisible_ui_p(g, p)) {
            mpz_divexact_ui(g, g, p);
            relation.factors.push_back(static_cast<std::uint32_t>(index));
        }
    };
    divide_all(base_two_index);
    for (const std::size_t index : polynomial.a_indices()) {
        relation.factors.push_back(static_cast<std::uint32_t>(index));  // Q = A g
        divide_all(index);
    }
    // The primes whose roots hit the position.
    const std::uint32_t* root1 = polynomial.root1().data();
    const std::uint32_t* root2 = polynomial.root2().data();
    std::uint8_t* hits = hits_.data();
    const std::size_t size = base_.primes.size();
    const hit_tables tables{base_.primes.data(), root1, root2, word_inverses_.data(), quotient_limits_.data()};
    mark_hits(tables, position, base_first_odd_index, first_beyond_, hits);
    // A prime beyond the interval's length hits only its roots themselves.
    for (std::size_t i = first_beyond_; i < size; ++i) hits[i] = (position == root1[i]) | (position == root2[i]);
    for (std::size_t start = 0; start < size; start += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, hits + start, sizeof word);
        for (; word != 0; word &= word - 1) {
            const std::size_t i = start + static_cast<std::size_t>(__builtin_ctzll(word)) / 8;
            if (!polynomial.divides_a(i)) divide_all(i);
        }
    }
    if (mpz_cmp_ui(g, 1) == 0) {
        relation.y = y_;
        relations.add_full(std::move(relation));
        ++counts_.full;
        return;
    }
    if (!mpz_fits_ulong_p(g)) return;
    const std::uint64_t rest = mpz_get_ui(g);
    if (rest >= large_prime_bound_) return;
    relation.y = y_;
    relations.add_partial(std::move(relation), rest);
    ++counts_.partial;
}

}  // namespace seqextend
