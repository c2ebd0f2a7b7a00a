#pragma once
// Internal to the number library: one row of a schoolbook product added into
// an accumulator, t[0 .. N) += x * y[0 .. N), returning the word that carries
// out of t[N - 1]. On x86-64 processors with BMI2 and ADX the row runs as
// one chain of mulx with two independent carry chains (adcx for the high
// words of the products, adox for the accumulator); elsewhere, and where the
// processor lacks them, as a portable loop with 128-bit intermediates.

#include <cstdint>

#include "tal/word_arithmetic.h"

namespace numbers {

namespace carry_rows {

using word = std::uint64_t;

// Whether this processor runs the mulx/adcx/adox rows; asked once.
bool processor_has_adx();

// The portable row: t[0 .. N) += x * y, the carry out returned.
template <int N>
word add_row_portable(word* t, const word* y, word x)
{
    word carry = 0;
#pragma GCC unroll 16
    for (int i = 0; i < N; ++i) {
        const tal_words::dword s = tal_words::dword{x} * y[i] + t[i] + carry;
        t[i] = static_cast<word>(s);
        carry = tal_words::high_word(s);
    }
    return carry;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
constexpr bool adx_rows_built = true;

// The same row by mulx, adcx and adox. The sum t + x y is below 2^(64 (N + 1)),
// so the high word of the last product takes both final carries without
// overflowing.
template <int N>
word add_row_adx(word* t, const word* y, word x)
{
    word low, high, previous;
    asm("xorl %k[previous], %k[previous]\n\t"  // clears CF and OF as well
        ".set .Lcarry_row_k, 0\n\t"
        ".rept %c[n]\n\t"
        "mulx 8*.Lcarry_row_k(%[y]), %[low], %[high]\n\t"
        "adcx %[previous], %[low]\n\t"
        "adox 8*.Lcarry_row_k(%[t]), %[low]\n\t"
        "movq %[low], 8*.Lcarry_row_k(%[t])\n\t"
        "movq %[high], %[previous]\n\t"
        ".set .Lcarry_row_k, .Lcarry_row_k + 1\n\t"
        ".endr\n\t"
        "movl $0, %k[low]\n\t"  // mov keeps the flags
        "adcx %[low], %[previous]\n\t"
        "adox %[low], %[previous]"
        : [low] "=&r"(low), [high] "=&r"(high), [previous] "=&r"(previous), "+m"(*reinterpret_cast<word(*)[N]>(t))
        : [t] "r"(t), [y] "r"(y), "d"(x), [n] "i"(N), "m"(*reinterpret_cast<const word(*)[N]>(y))
        : "cc");
    return previous;
}
#else
constexpr bool adx_rows_built = false;

template <int N>
word add_row_adx(word* t, const word* y, word x)
{
    return add_row_portable<N>(t, y, x);
}
#endif

}  // namespace carry_rows

}  // namespace numbers
