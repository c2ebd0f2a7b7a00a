#!/usr/bin/env python3
"""Writes tal/montgomery_adx.h: the Montgomery square and product of 2 to 16
words as straight-line mulx/adcx/adox code in GNU inline assembly.

    python3 tal/montgomery_adx_gen.py > tal/montgomery_adx.h
    clang-format -i tal/montgomery_adx.h

Each routine leaves the 2 N words of the unreduced sum in t: the square (or
product) plus the N multiples q m of the word by word reduction, with the
carry word of reduction row i kept in t[i], the slot that row clears. The
caller adds t[0 .. N) into t[N .. 2 N) and subtracts m once where needed.
"""

import sys

FIRST, LAST = 4, 16

# Scratch registers by operand name; rdx is the implicit mulx factor.
LOW, HIGH_A, HIGH_B, SPARE = "%[low]", "%[high_a]", "%[high_b]", "%[spare]"


# The 2 N words of the unreduced sum lie in a scratch area below the red
# zone (which the compiler may hold locals in), addressed through rsp:
# processors that rename stack memory forward its stores at no cost.
RED_ZONE = 128


def mem(base, index):
    if base == "t":
        return f"{8 * index}(%%rsp)"
    return f"{8 * index}(%[{base}])"


def row(out, src, first, count, dest, accumulate, keep_low=True, save_second=False):
    """t[dest .. dest + count) := (t[dest .. dest + count) if accumulate) +
    rdx * src[first .. first + count). Returns the register holding the
    word that carries out of the row, both carry chains added in. Without
    keep_low the row's low word (cleared by a reduction row) is not stored."""
    highs = [HIGH_A, HIGH_B]
    out.append(f"xorl %k[low], %k[low]")  # clears CF and OF
    previous = None
    for j in range(count):
        high = highs[j % 2]
        out.append(f"mulx {mem(src, first + j)}, {LOW}, {high}")
        if previous is not None:
            out.append(f"adcx {previous}, {LOW}")
        if accumulate:
            out.append(f"adox {mem('t', dest + j)}, {LOW}")
        if keep_low or j > 0:
            out.append(f"movq {LOW}, {mem('t', dest + j)}")
        if save_second and j == 1:
            out.append(f"movq {LOW}, %[next]")
        previous = high
    # The top word takes both carries: the row's sum fits in count + 1 words.
    out.append(f"movl $0, %k[low]")  # mov keeps the flags
    out.append(f"adcx {LOW}, {previous}")
    if accumulate:
        out.append(f"adox {LOW}, {previous}")
    return previous


def reduction(out, n):
    # Row i + 1 takes its factor from the word that row i leaves at t[i + 1],
    # kept in a register to spare the store and load on the path from row
    # to row.
    out.append(f"movq {mem('t', 0)}, %[next]")
    for i in range(n):
        out.append(f"movq %[next], %%rdx")
        out.append(f"imulq %[inverse], %%rdx")
        carry = row(out, "m", 0, n, i, True, keep_low=False, save_second=i + 1 < n)
        out.append(f"movq {carry}, {mem('t', i)}")


def frame(n):
    return RED_ZONE + 16 * n


def finish(out, n, dest):
    """out := V = t[N .. 2 N) + t[0 .. N) (below 2 m), less m where V >= m.
    The sum r of N words with its carry c runs on the CF chain; beside it on
    the OF chain r + (2^(64 N) - m), which carries out where r >= m. V >= m
    where either chain carries out."""
    out.append(f"xorl %k[spare], %k[spare]")
    for i in range(n):
        out.append(f"movq {mem('t', n + i)}, {LOW}")
        out.append(f"adcx {mem('t', i)}, {LOW}")
        out.append(f"movq {LOW}, {HIGH_A}")
        out.append(f"adox {mem('negated', i)}, {HIGH_A}")
        out.append(f"movq {LOW}, {mem('t', n + i)}")
        out.append(f"movq {HIGH_A}, {mem('t', i)}")
    out.append(f"movl $0, %k[next]")
    out.append(f"adcx {SPARE}, {SPARE}")
    out.append(f"adox %[next], %[next]")
    out.append(f"orq %[next], {SPARE}")
    for i in range(n):
        out.append(f"movq {mem('t', n + i)}, {LOW}")
        out.append(f"cmovnzq {mem('t', i)}, {LOW}")
        out.append(f"movq {LOW}, {mem(dest, i)}")


def square(n):
    out = [f"leaq -{frame(n)}(%%rsp), %%rsp"]
    # Cross products a[i] a[j], i < j, at t[i + j].
    for i in range(n - 1):
        out.append(f"movq {mem('a', i)}, %%rdx")
        carry = row(out, "a", i + 1, n - 1 - i, 2 * i + 1, i > 0)
        out.append(f"movq {carry}, {mem('t', i + n)}")
    # Twice the cross products plus the squares a[k]^2 at t[2 k]: doubling on
    # the CF chain, the squares on the OF chain.
    out.append(f"xorl %k[low], %k[low]")
    for k in range(n):
        out.append(f"movq {mem('a', k)}, %%rdx")
        out.append(f"mulx %%rdx, {LOW}, {HIGH_A}")
        if k == 0:
            out.append(f"movq {LOW}, {mem('t', 0)}")
        else:
            out.append(f"movq {mem('t', 2 * k)}, {SPARE}")
            out.append(f"adcx {SPARE}, {SPARE}")
            out.append(f"adox {LOW}, {SPARE}")
            out.append(f"movq {SPARE}, {mem('t', 2 * k)}")
        if k == n - 1:
            out.append(f"movl $0, %k[spare]")
        else:
            out.append(f"movq {mem('t', 2 * k + 1)}, {SPARE}")
        out.append(f"adcx {SPARE}, {SPARE}")
        out.append(f"adox {HIGH_A}, {SPARE}")
        out.append(f"movq {SPARE}, {mem('t', 2 * k + 1)}")
    reduction(out, n)
    finish(out, n, "a")
    out.append(f"leaq {frame(n)}(%%rsp), %%rsp")
    return out


def product(n):
    out = [f"leaq -{frame(n)}(%%rsp), %%rsp"]
    for i in range(n):
        out.append(f"movq {mem('b', i)}, %%rdx")
        carry = row(out, "a", 0, n, i, i > 0)
        out.append(f"movq {carry}, {mem('t', i + n)}")
    reduction(out, n)
    finish(out, n, "out")
    out.append(f"leaq {frame(n)}(%%rsp), %%rsp")
    return out


def asm_body(lines):
    return "\n".join(f'        "{line}\\n\\t"' for line in lines)


HEADER = """\
#pragma once
// Internal to the number library. Generated by tal/montgomery_adx_gen.py; do
// not edit by hand.
//
// The Montgomery square and product of N = {first} .. {last} words as
// straight-line mulx/adcx/adox code (x86-64 with BMI2 and ADX; the caller
// asks the processor first). Each leaves in t[0 .. 2 N) the unreduced sum:
// the square a^2 (or the product a b) plus the N multiples q m of the word by
// word reduction, whose carry words are kept in t[0 .. N), the slots the
// reduction clears. The value of the result is t[N .. 2 N) + t[0 .. N),
// below 2 m.

#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SEQTOOLS_MONTGOMERY_ADX 1

namespace numbers {{

namespace montgomery_adx {{

using word = std::uint64_t;

constexpr int first_words = {first};
constexpr int last_words = {last};

// a := a a R^-1 mod m, R = 2^(64 N); a < m, m odd, negated = R - m,
// inverse = -m^-1 mod 2^64.
template <int N>
void square(word* a, const word* m, const word* negated, word inverse);

// out := a b R^-1 mod m; a, b < m; out may be a or b.
template <int N>
void multiply(word* out, const word* a, const word* b, const word* m, const word* negated, word inverse);
"""

FOOTER = """
}  // namespace montgomery_adx

}  // namespace numbers

#endif
"""


def routine(kind, n, lines):
    if kind == "square":
        signature = f"square<{n}>(word* a, const word* m, const word* negated, word inverse)"
        outputs = '"+m"(*reinterpret_cast<word(*)[N]>(a))'
        inputs = '[a] "r"(a)'
    else:
        signature = (f"multiply<{n}>(word* out, const word* a, const word* b, const word* m, const word* negated, "
                     "word inverse)")
        outputs = '"=m"(*reinterpret_cast<word(*)[N]>(out))'
        inputs = ('[out] "r"(out), [a] "r"(a), [b] "r"(b), "m"(*reinterpret_cast<const word(*)[N]>(a)), '
                  '"m"(*reinterpret_cast<const word(*)[N]>(b))')
    return f"""
template <>
[[gnu::always_inline]] inline void {signature}
{{
    constexpr int N = {n};
    word low, high_a, high_b, spare, next, factor;
    asm({asm_body(lines).strip()}
        : [low] "=&r"(low), [high_a] "=&r"(high_a), [high_b] "=&r"(high_b), [spare] "=&r"(spare),
          [next] "=&r"(next), "=&d"(factor), {outputs}
        : {inputs}, [m] "r"(m), "m"(*reinterpret_cast<const word(*)[N]>(m)), [negated] "r"(negated),
          "m"(*reinterpret_cast<const word(*)[N]>(negated)), [inverse] "r"(inverse)
        : "cc");
}}
"""


def main():
    parts = [HEADER.format(first=FIRST, last=LAST)]
    for n in range(FIRST, LAST + 1):
        parts.append(routine("square", n, square(n)))
        parts.append(routine("product", n, product(n)))
    parts.append(FOOTER)
    sys.stdout.write("".join(parts))


if __name__ == "__main__":
    main()
