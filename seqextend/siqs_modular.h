#pragma once
// Arithmetic modulo a word-sized prime p (p < 2^32) for the quadratic
// sieve: products, powers, inverses and square roots.

#include <cstdint>
#include <utility>

namespace seqextend {

inline std::uint32_t mul_mod(std::uint32_t a, std::uint32_t b, std::uint32_t p)
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(a) * b % p);
}

inline std::uint32_t pow_mod(std::uint32_t base, std::uint64_t exponent, std::uint32_t p)
{
    std::uint32_t result = 1 % p;
    for (; exponent != 0; exponent >>= 1) {
        if (exponent & 1) result = mul_mod(result, base, p);
        base = mul_mod(base, base, p);
    }
    return result;
}

// a^-1 mod p for a not divisible by p (extended Euclid).
inline std::uint32_t inverse_mod(std::uint32_t a, std::uint32_t p)
{
    std::int64_t r0 = p, r1 = a % p, t0 = 0, t1 = 1;
    while (r1 != 0) {
        const std::int64_t q = r0 / r1;
        std::int64_t next = r0 - q * r1;
        r0 = r1;
        r1 = next;
        next = t0 - q * t1;
        t0 = t1;
        t1 = next;
    }
    if (t0 < 0) t0 += p;
    return static_cast<std::uint32_t>(t0);
}

// The Jacobi symbol (a/n) for an odd n: 1, -1 or 0 (binary algorithm, by
// quadratic reciprocity, no powers).
inline int jacobi(std::uint32_t a, std::uint32_t n)
{
    a %= n;
    int result = 1;
    while (a != 0) {
        while ((a & 1) == 0) {
            a >>= 1;
            const std::uint32_t r = n & 7;
            if (r == 3 || r == 5) result = -result;
        }
        std::swap(a, n);
        if ((a & 3) == 3 && (n & 3) == 3) result = -result;
        a %= n;
    }
    return n == 1 ? result : 0;
}

// A square root of a mod the odd prime p, a being a square mod p
// (Tonelli-Shanks; the non-residue searched from 2 upwards).
inline std::uint32_t sqrt_mod(std::uint32_t a, std::uint32_t p)
{
    a %= p;
    if (a == 0) return 0;
    if (p % 4 == 3) return pow_mod(a, (static_cast<std::uint64_t>(p) + 1) / 4, p);
    std::uint32_t q = p - 1;
    unsigned s = 0;
    while ((q & 1) == 0) {
        q >>= 1;
        ++s;
    }
    std::uint32_t z = 2;
    while (pow_mod(z, (p - 1) / 2, p) != p - 1) ++z;
    std::uint32_t c = pow_mod(z, q, p);
    std::uint32_t r = pow_mod(a, (static_cast<std::uint64_t>(q) + 1) / 2, p);
    std::uint32_t t = pow_mod(a, q, p);
    unsigned m = s;
    while (t != 1) {
        unsigned i = 0;
        for (std::uint32_t t2 = t; t2 != 1; t2 = mul_mod(t2, t2, p)) ++i;
        std::uint32_t b = c;
        for (unsigned j = 0; j + i + 1 < m; ++j) b = mul_mod(b, b, p);
        r = mul_mod(r, b, p);
        c = mul_mod(b, b, p);
        t = mul_mod(t, c, p);
        m = i;
    }
    return r;
}

}  // namespace seqextend
