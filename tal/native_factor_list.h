#pragma once
// The operations that a factorization held in native integers (one word,
// tal/word_factorization.h, or two, tal/double_word_factorization.h) shares
// whatever the width: its entries `factor`, `exponent`, `count` and the
// `cofactor` left to factor.

#include <charconv>
#include <cstddef>
#include <cstring>

namespace numbers {

namespace native_factors {

template <typename List, typename Number>
void append_entry(List& w, Number f, unsigned exponent)
{
    w.factor[w.count] = f;
    w.exponent[w.count] = exponent;
    ++w.count;
}

// Appends f (f >= 2) with its exponent in the cofactor; false, with nothing
// changed, when f does not divide it.
template <typename List, typename Number>
bool divide_out_factor(List& w, Number f)
{
    Number c = w.cofactor;
    if (c % f != 0) return false;
    unsigned exponent = 0;
    do {
        c /= f;
        ++exponent;
    } while (c % f == 0);
    w.cofactor = c;
    append_entry(w, f, exponent);
    return true;
}

// Appends the cofactor as a factor of exponent 1 unless it is 1.
template <typename List>
void add_cofactor(List& w)
{
    if (w.cofactor == 1) return;
    append_entry(w, w.cofactor, 1);
    w.cofactor = 1;
}

// Sorts the entries ascending, merging equal ones. The primes come out of
// the passes ascending, and the rest is mostly the largest: most lists are
// in order already.
template <typename List>
void sort_factors(List& w)
{
    int ordered = 1;
    while (ordered < w.count && w.factor[ordered - 1] < w.factor[ordered]) ++ordered;
    if (ordered >= w.count) return;
    for (int i = ordered; i < w.count; ++i) {
        const auto f = w.factor[i];
        const unsigned e = w.exponent[i];
        int j = i;
        for (; j > 0 && w.factor[j - 1] > f; --j) {
            w.factor[j] = w.factor[j - 1];
            w.exponent[j] = w.exponent[j - 1];
        }
        w.factor[j] = f;
        w.exponent[j] = e;
    }
    int kept = 0;
    for (int i = 0; i < w.count; ++i) {
        if (kept > 0 && w.factor[kept - 1] == w.factor[i]) {
            w.exponent[kept - 1] += w.exponent[i];
        } else {
            w.factor[kept] = w.factor[i];
            w.exponent[kept] = w.exponent[i];
            ++kept;
        }
    }
    w.count = kept;
}

// Writes the entries as the factor text of an .elf line ("2^2 * 3 * 23"),
// each factor's digits by append_digits(factor, out), and returns the end.
// The caller's buffer holds the text.
template <typename List, typename AppendDigits>
char* put_factors(const List& w, char* out, AppendDigits append_digits)
{
    constexpr char separator[] = " * ";
    constexpr std::size_t separator_length = sizeof separator - 1;
    constexpr int exponent_room = 8;
    for (int i = 0; i < w.count; ++i) {
        if (i != 0) {
            std::memcpy(out, separator, separator_length);
            out += separator_length;
        }
        out = append_digits(w.factor[i], out);
        if (w.exponent[i] != 1) {
            *out++ = '^';
            out = std::to_chars(out, out + exponent_room, w.exponent[i]).ptr;
        }
    }
    return out;
}

}  // namespace native_factors

}  // namespace numbers
