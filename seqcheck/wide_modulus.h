#pragma once
// Modular arithmetic for an odd modulus of up to 60 limbs, in Montgomery
// form. The library's modular routines stop at 30 limbs, since their
// products must fit a 60-limb number; a term of up to 60 limbs may have a
// prime factor of that size, whose test needs residues of full width.
//
// A residue of x is x R mod m with R = 2^(64 w), w the modulus's number of
// 64-bit words; words above w are kept 0, so residues compare with ==.

#include <array>
#include <cstdint>

#include "tal/tal.h"

class wide_modulus {
public:
    using word = std::uint64_t;
    static constexpr int word_bits = 64;
    static constexpr int limbs_per_word = word_bits / limb_bits;
    static constexpr int max_words = tal_capacity / limbs_per_word;
    using residue = std::array<word, max_words>;

    // m is odd and above 1.
    explicit wide_modulus(tal_cref m);

    const residue& one() const { return one_; }
    const residue& minus_one() const { return minus_one_; }
    // The residue of x; x is below the modulus.
    residue to_residue(tal_cref x) const;

    // out := a b / R mod m (the residue of the product); out may be a or b.
    void multiply(const residue& a, const residue& b, residue& out) const;
    void add(residue& a, const residue& b) const;
    void subtract(residue& a, const residue& b) const;
    void negate(residue& a) const;
    // a := a / 2 mod m.
    void halve(residue& a) const;

private:
    // a := 2 a mod m.
    void twice(residue& a) const;
    bool at_least_modulus(const residue& a) const;

    int words_ = 0;
    residue m_{};
    word m_inverse_ = 0;  // -m^-1 mod 2^64
    residue one_{};       // R mod m
    residue minus_one_{};
    residue r_squared_{};  // R^2 mod m
};
