#include "seqcheck/wide_modulus.h"

namespace {

using word = wide_modulus::word;
__extension__ typedef unsigned __int128 double_word;
constexpr int word_bits = wide_modulus::word_bits;

word low_word(double_word x) { return static_cast<word>(x); }
word high_word(double_word x) { return static_cast<word>(x >> word_bits); }

// a := a - b over n words; returns the borrow.
word subtract_words(word* a, const word* b, int n)
{
    word borrow = 0;
    for (int i = 0; i < n; ++i) {
        double_word d = static_cast<double_word>(a[i]) - b[i] - borrow;
        a[i] = low_word(d);
        borrow = high_word(d) & 1;
    }
    return borrow;
}

// a := a + b over n words; returns the carry.
word add_words(word* a, const word* b, int n)
{
    word carry = 0;
    for (int i = 0; i < n; ++i) {
        double_word s = static_cast<double_word>(a[i]) + b[i] + carry;
        a[i] = low_word(s);
        carry = high_word(s);
    }
    return carry;
}

}  // namespace

wide_modulus::wide_modulus(tal_cref m)
{
    int n = tal_limbs(m);
    if (n > tal_capacity || (m.words[1] & 1) == 0 || tal_is_small(m, 1))
        tal_precondition_failed("wide_modulus", "the modulus must be odd, above 1 and of at most 60 limbs");
    words_ = (n + limbs_per_word - 1) / limbs_per_word;
    for (int i = 0; i < n; ++i)
        m_[i / limbs_per_word] |= static_cast<word>(m.words[1 + i]) << (limb_bits * (i % limbs_per_word));

    // Newton's iteration doubles the correct low bits of the inverse each
    // round; an odd m is its own inverse modulo 8.
    word inverse = m_[0];
    for (int bits = 3; bits < word_bits; bits *= 2)
        inverse *= 2 - m_[0] * inverse;
    m_inverse_ = 0 - inverse;

    // R mod m and R^2 mod m by doubling 1: no division of numbers wider
    // than the kernel's 60 limbs is needed, and this runs once per modulus.
    residue x{};
    x[0] = 1;
    for (int i = 0; i < words_ * word_bits; ++i)
        twice(x);
    one_ = x;
    for (int i = 0; i < words_ * word_bits; ++i)
        twice(x);
    r_squared_ = x;
    minus_one_ = m_;
    subtract_words(minus_one_.data(), one_.data(), words_);
}

bool wide_modulus::at_least_modulus(const residue& a) const
{
    for (int i = words_ - 1; i >= 0; --i) {
        if (a[i] != m_[i])
            return a[i] > m_[i];
    }
    return true;
}

void wide_modulus::twice(residue& a) const
{
    word carry = 0;
    for (int i = 0; i < words_; ++i) {
        word top = a[i] >> (word_bits - 1);
        a[i] = (a[i] << 1) | carry;
        carry = top;
    }
    if (carry != 0 || at_least_modulus(a))
        subtract_words(a.data(), m_.data(), words_);
}

wide_modulus::residue wide_modulus::to_residue(tal_cref x) const
{
    residue w{};
    int n = tal_limbs(x);
    for (int i = 0; i < n; ++i)
        w[i / limbs_per_word] |= static_cast<word>(x.words[1 + i]) << (limb_bits * (i % limbs_per_word));
    residue out;
    multiply(w, r_squared_, out);
    return out;
}

// Montgomery multiplication with the reduction interleaved word by word
// (coarsely integrated operand scanning): after each word of b the low word
// of the running sum is cleared by adding a multiple of m, and dropped.
void wide_modulus::multiply(const residue& a, const residue& b, residue& out) const
{
    const int n = words_;
    word t[max_words + 2] = {};
    for (int i = 0; i < n; ++i) {
        word carry = 0;
        for (int j = 0; j < n; ++j) {
            double_word s = static_cast<double_word>(a[j]) * b[i] + t[j] + carry;
            t[j] = low_word(s);
            carry = high_word(s);
        }
        double_word s = static_cast<double_word>(t[n]) + carry;
        t[n] = low_word(s);
        t[n + 1] = high_word(s);

        const word q = t[0] * m_inverse_;
        s = static_cast<double_word>(q) * m_[0] + t[0];
        carry = high_word(s);
        for (int j = 1; j < n; ++j) {
            s = static_cast<double_word>(q) * m_[j] + t[j] + carry;
            t[j - 1] = low_word(s);
            carry = high_word(s);
        }
        s = static_cast<double_word>(t[n]) + carry;
        t[n - 1] = low_word(s);
        t[n] = t[n + 1] + high_word(s);
    }
    // The sum is below 2 m: one subtraction at most.
    residue r{};
    for (int i = 0; i < n; ++i)
        r[i] = t[i];
    if (t[n] != 0 || at_least_modulus(r))
        subtract_words(r.data(), m_.data(), n);
    out = r;
}

void wide_modulus::add(residue& a, const residue& b) const
{
    word carry = add_words(a.data(), b.data(), words_);
    if (carry != 0 || at_least_modulus(a))
        subtract_words(a.data(), m_.data(), words_);
}

void wide_modulus::subtract(residue& a, const residue& b) const
{
    if (subtract_words(a.data(), b.data(), words_) != 0)
        add_words(a.data(), m_.data(), words_);
}

void wide_modulus::negate(residue& a) const
{
    residue zero{};
    if (a == zero)
        return;
    residue t = m_;
    subtract_words(t.data(), a.data(), words_);
    a = t;
}

void wide_modulus::halve(residue& a) const
{
    // m is odd: an odd a is made even by adding m, which may carry out.
    word top = 0;
    if ((a[0] & 1) != 0)
        top = add_words(a.data(), m_.data(), words_);
    for (int i = 0; i < words_ - 1; ++i)
        a[i] = (a[i] >> 1) | (a[i + 1] << (word_bits - 1));
    a[words_ - 1] = (a[words_ - 1] >> 1) | (top << (word_bits - 1));
}
