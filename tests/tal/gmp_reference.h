#pragma once
// Test helpers shared by the number-library tests: conversions between the
// library's numbers and GMP's, reproducible random operands, structured
// operands that stress carries and quotient estimates, and a normal-form
// check.

#include <gmpxx.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tal/tal.h"

namespace gmp_reference {

// The value of a number (whatever its capacity) as a GMP integer.
inline mpz_class to_mpz(numbers::tal_cref a)
{
    mpz_class z;
    const int n = numbers::tal_limbs(a);
    mpz_import(z.get_mpz_t(), static_cast<std::size_t>(n), -1, sizeof(numbers::limb), 0, 0, a.words + 1);
    return z;
}

inline void to_mpz(numbers::tal_cref a, mpz_t z)
{
    mpz_import(z, static_cast<std::size_t>(numbers::tal_limbs(a)), -1, sizeof(numbers::limb), 0, 0, a.words + 1);
}

// Number of limbs a value needs in normal form (zero needs one).
inline int limbs_needed(const mpz_class& z)
{
    const std::size_t bits = mpz_sizeinbase(z.get_mpz_t(), 2);
    return z == 0 ? 1 : static_cast<int>((bits + numbers::limb_bits - 1) / numbers::limb_bits);
}

// t := z in normal form; z must be >= 0 and fit t's capacity (checked with
// an exception so a faulty test shows itself instead of writing past t).
inline void from_mpz(const mpz_class& z, numbers::tal_ref t)
{
    if (z < 0) throw std::invalid_argument("from_mpz: negative value");
    const int n = limbs_needed(z);
    if (n > t.capacity) throw std::length_error("from_mpz: value exceeds the slot");
    t.words[1] = 0;
    std::size_t count = 0;
    mpz_export(t.words + 1, &count, -1, sizeof(numbers::limb), 0, 0, z.get_mpz_t());
    t.words[0] = static_cast<numbers::limb>(2 * n);
}

template <int C = numbers::tal_capacity>
inline numbers::tal_slot<C> make_tal(const mpz_class& z)
{
    numbers::tal_slot<C> t;
    from_mpz(z, t);
    return t;
}

// Whether a number is in normal form with at most `capacity` limbs: an even
// length word between 2 and 2 * capacity, and a top limb that is not 0
// unless the number is zero.
inline bool is_normal(numbers::tal_cref a, int capacity = numbers::tal_capacity)
{
    const numbers::limb L = a.words[0];
    if (L < 2 || L % 2 != 0 || numbers::limb_count(L) > capacity) return false;
    const int n = numbers::limb_count(L);
    return n == 1 || a.words[n] != 0;
}

// The words of a number as text, length word first, for failure messages.
inline std::string dump(numbers::tal_cref a)
{
    std::ostringstream out;
    const int n = numbers::limb_count(a.words[0]);
    out << "[L=" << a.words[0] << ";";
    for (int i = 1; i <= n && i <= numbers::tal_capacity; ++i) out << ' ' << std::hex << a.words[i] << std::dec;
    out << "] = " << to_mpz(a).get_str();
    return out.str();
}

// A reproducible source of operands; every test creates its own with a
// fixed seed so a failure replays exactly.
class operand_source {
public:
    explicit operand_source(std::uint32_t seed = 20240601u) : engine_(seed) {}

    numbers::limb any_limb() { return static_cast<numbers::limb>(engine_() & 0xFFFFu); }
    numbers::limb nonzero_limb()
    {
        numbers::limb v;
        do v = any_limb();
        while (v == 0);
        return v;
    }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }

    // A number of exactly k limbs (top limb nonzero), k >= 1.
    mpz_class random_mpz(int k)
    {
        std::vector<numbers::limb> w(static_cast<std::size_t>(k));
        for (auto& x : w) x = any_limb();
        w.back() = nonzero_limb();
        mpz_class z;
        mpz_import(z.get_mpz_t(), w.size(), -1, sizeof(numbers::limb), 0, 0, w.data());
        return z;
    }

    // Random limbs drawn from few values (0, 1, 0x8000, 0xFFFF, ...) make
    // long carry chains and borderline quotient estimates more likely.
    mpz_class sparse_mpz(int k)
    {
        static constexpr numbers::limb picks[] = {0, 1, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF};
        std::vector<numbers::limb> w(static_cast<std::size_t>(k));
        for (auto& x : w) x = between(0, 3) == 0 ? any_limb() : picks[between(0, 5)];
        if (w.back() == 0) w.back() = 0xFFFF;
        mpz_class z;
        mpz_import(z.get_mpz_t(), w.size(), -1, sizeof(numbers::limb), 0, 0, w.data());
        return z;
    }

    template <int C = numbers::tal_capacity>
    numbers::tal_slot<C> random_tal(int k)
    {
        return make_tal<C>(random_mpz(k));
    }

    std::mt19937& engine() { return engine_; }

private:
    std::mt19937 engine_;
};

// 65536^k - 1: k limbs all 0xFFFF.
inline mpz_class all_ones(int k)
{
    mpz_class z = 1;
    z <<= numbers::limb_bits * k;
    return z - 1;
}

// 65536^k: a one followed by k zero limbs.
inline mpz_class limb_power(int k)
{
    mpz_class z = 1;
    z <<= numbers::limb_bits * k;
    return z;
}

}  // namespace gmp_reference
