#include "seqcheck/wide_prime_test.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "seqcheck/wide_modulus.h"
#include "tal/bpsw_parameters.h"
#include "tal/primality.h"

namespace {

using residue = wide_modulus::residue;

using bpsw::selfridge_limit;
using bpsw::small_odd_primes;
using bpsw::square_check_after;

bool bit(tal_cref a, int i) { return ((a.words[1 + i / limb_bits] >> (i % limb_bits)) & 1) != 0; }

int bit_length(tal_cref a)
{
    int n = tal_limbs(a);
    return limb_bits * (n - 1) + std::bit_width(static_cast<unsigned>(a.words[n]));
}

int lowest_set_bit(tal_cref a)
{
    int i = 0;
    while (!bit(a, i))
        ++i;
    return i;
}

bool small_is_prime(std::uint32_t v)
{
    if (v < 2)
        return false;
    if (v % 2 == 0)
        return v == 2;
    for (std::uint32_t d = 3; d * d <= v; d += 2)
        if (v % d == 0)
            return false;
    return true;
}

bool has_small_factor(tal_cref n)
{
    if ((n.words[1] & 1) == 0)
        return true;
    for (std::uint16_t p : small_odd_primes)
        if (tal_mod_small(n, p) == 0)
            return true;
    return false;
}

residue small_residue(const wide_modulus& md, std::uint32_t v)
{
    tal t;
    tal_set_small(static_cast<limb>(v), t);
    return md.to_residue(t);
}

// x := base^e for the exponent made of the bits low .. bit_length(e) - 1 of
// e (left to right; at least one bit).
void power(const wide_modulus& md, const residue& base, tal_cref e, int low, residue& x)
{
    int top = bit_length(e);
    x = base;
    for (int i = top - 2; i >= low; --i) {
        md.multiply(x, x, x);
        if (bit(e, i))
            md.multiply(x, base, x);
    }
}

bool strong_round(const wide_modulus& md, tal_cref n, limb base)
{
    // n is odd: n - 1 has the bits of n above bit 0, and s >= 1.
    int s = 1;
    while (!bit(n, s))
        ++s;
    residue x;
    power(md, small_residue(md, base), n, s, x);
    if (x == md.one() || x == md.minus_one())
        return true;
    for (int r = 1; r < s; ++r) {
        md.multiply(x, x, x);
        if (x == md.minus_one())
            return true;
        if (x == md.one())
            return false;
    }
    return false;
}

// (a / b) for an odd b.
int jacobi(std::uint32_t a, std::uint32_t b)
{
    int result = 1;
    a %= b;
    while (a != 0) {
        while (a % 2 == 0) {
            a /= 2;
            if (b % 8 == 3 || b % 8 == 5)
                result = -result;
        }
        std::swap(a, b);
        if (a % 4 == 3 && b % 4 == 3)
            result = -result;
        a %= b;
    }
    return b == 1 ? result : 0;
}

// (d / n) for an odd d and an odd n above |d|, by reciprocity:
// (-1 / n) = -1 exactly when n = 3 mod 4, and (k / n) = (n / k) unless both
// are 3 mod 4.
int jacobi(std::int32_t d, tal_cref n)
{
    unsigned n_mod_4 = n.words[1] & 3;
    int result = 1;
    if (d < 0 && n_mod_4 == 3)
        result = -result;
    auto k = static_cast<std::uint32_t>(std::abs(d));
    if (k % 4 == 3 && n_mod_4 == 3)
        result = -result;
    return result * jacobi(tal_mod_small(n, static_cast<limb>(k)), k);
}

bool is_perfect_square(tal_cref n)
{
    tal root, square;
    if (tal_limbs(n) < tal_capacity) {
        tal_isqrt(n, root);
    } else {
        // tal_isqrt takes 59 limbs at most. With h = n div 65536 and
        // s = isqrt(h), the root of n lies in 256 s .. 256 s + 255.
        tal high, low_root, candidate;
        tal_copy(n, high);
        tal_shift_right(high, limb_bits);
        tal_isqrt(high, low_root);
        constexpr limb scale = 256;
        tal_mul_small(scale, low_root, root);
        for (limb step = scale / 2; step > 0; step /= 2) {
            tal increment;
            tal_set_small(step, increment);
            tal_add(root, increment, candidate);
            tal_mul(candidate, candidate, square);
            if (tal_compare(square, n) <= 0)
                tal_copy(candidate, root);
        }
    }
    tal_mul(root, root, square);
    return tal_compare(square, n) == 0;
}

std::uint32_t gcd(std::uint32_t a, std::uint32_t b)
{
    while (b != 0)
        a = std::exchange(b, a % b);
    return a;
}

// r := c r for a small signed c.
void multiply_signed(const wide_modulus& md, residue& r, std::int32_t c)
{
    md.multiply(r, small_residue(md, static_cast<std::uint32_t>(std::abs(c))), r);
    if (c < 0)
        md.negate(r);
}

bool strong_lucas(const wide_modulus& md, tal_cref n)
{
    std::int32_t d_param = 5;
    for (int tries = 1;; ++tries) {
        int j = jacobi(d_param, n);
        if (j == -1)
            break;
        if (j == 0)
            return false;  // |D| and n have a common factor
        if (tries == square_check_after && is_perfect_square(n))
            return false;
        d_param = d_param > 0 ? -(d_param + 2) : -(d_param - 2);
        if (std::abs(d_param) > selfridge_limit)
            tal_precondition_failed("wide_strong_prime_test", "no Selfridge parameter found");
    }
    std::int32_t q_param = (1 - d_param) / 4;
    auto q_abs = static_cast<std::uint32_t>(std::abs(q_param));
    if (q_abs > 1 && gcd(tal_mod_small(n, static_cast<limb>(q_abs)), q_abs) != 1)
        return false;

    // n + 1 fits: n is not 2^960 - 1, which 3 divides.
    tal n_plus_1;
    tal_add(n, tal_one, n_plus_1);
    int s = lowest_set_bit(n_plus_1);

    residue u = md.one(), v = md.one(), qk = md.one(), t;
    multiply_signed(md, qk, q_param);
    for (int i = bit_length(n_plus_1) - 2; i >= s; --i) {
        // k -> 2k: U_2k = U_k V_k, V_2k = V_k^2 - 2 Q^k, Q^2k = (Q^k)^2.
        md.multiply(u, v, u);
        md.multiply(v, v, v);
        t = qk;
        md.add(t, qk);
        md.subtract(v, t);
        md.multiply(qk, qk, qk);
        if (bit(n_plus_1, i)) {
            // 2k -> 2k + 1: U' = (U + V) / 2, V' = (D U + V) / 2.
            t = u;
            multiply_signed(md, t, d_param);
            md.add(u, v);
            md.halve(u);
            md.add(v, t);
            md.halve(v);
            multiply_signed(md, qk, q_param);
        }
    }
    residue zero{};
    if (u == zero || v == zero)
        return true;
    for (int r = 1; r < s; ++r) {
        md.multiply(v, v, v);
        t = qk;
        md.add(t, qk);
        md.subtract(v, t);
        if (v == zero)
            return true;
        md.multiply(qk, qk, qk);
    }
    return false;
}

}  // namespace

bool strong_probable_prime(tal_cref n, limb base)
{
    const wide_modulus md(n);
    return strong_round(md, n, base);
}

bool strong_lucas_probable_prime(tal_cref n)
{
    const wide_modulus md(n);
    return strong_lucas(md, n);
}

bool wide_strong_prime_test(tal_cref n)
{
    if (tal_limbs(n) == 1)
        return small_is_prime(n.words[1]);
    if (has_small_factor(n))
        return false;
    const wide_modulus md(n);
    constexpr limb miller_rabin_base = 2;
    return strong_round(md, n, miller_rabin_base) && strong_lucas(md, n);
}
