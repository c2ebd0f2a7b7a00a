#!/usr/bin/env python3
"""Writes tal/montgomery_adx.h: the Montgomery square and product of 4 to 16
words as straight-line mulx/adcx/adox code in GNU inline assembly.

    python3 tal/montgomery_adx_gen.py > tal/montgomery_adx.h
    clang-format -i tal/montgomery_adx.h

The square forms each cross product a[i] a[j] (i < j) once, row by row,
doubles them and adds the squares a[k]^2; the product forms all rows a b[i].
Then N reduction rows add the multiples q m that clear the low N words, with
the carry word of reduction row i kept in t[i], the slot that row clears;
the result is t[N .. 2 N) + t[0 .. N) less m where that is at least m. Up to
WINDOW_MAX words the reduction keeps the N words it works on in registers;
above, everything passes through the scratch area below the stack.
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


def row(out, src, first, count, dest, accumulate, keep_low=True, save_second=False, regs=None):
    """t[dest .. dest + count) := (t[dest .. dest + count) if accumulate) +
    rdx * src[first .. first + count). Returns the register holding the
    word that carries out of the row, both carry chains added in. Without
    keep_low the row's low word (cleared by a reduction row) is not stored."""
    low, high_a, high_b = regs or (LOW, HIGH_A, HIGH_B)
    low32 = low.replace("%[", "%k[")
    highs = [high_a, high_b]
    out.append(f"xorl {low32}, {low32}")  # clears CF and OF
    previous = None
    for j in range(count):
        high = highs[j % 2]
        out.append(f"mulx {mem(src, first + j)}, {low}, {high}")
        if previous is not None:
            out.append(f"adcx {previous}, {low}")
        if accumulate:
            out.append(f"adox {mem('t', dest + j)}, {low}")
        if keep_low or j > 0:
            out.append(f"movq {low}, {mem('t', dest + j)}")
        if save_second and j == 1:
            out.append(f"movq {low}, %[next]")
        previous = high
    # The top word takes both carries: the row's sum fits in count + 1 words.
    out.append(f"movl $0, {low32}")  # mov keeps the flags
    out.append(f"adcx {low}, {previous}")
    if accumulate:
        out.append(f"adox {low}, {previous}")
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


# Up to this word count the reduction keeps its window of N words in
# registers: N + 5 registers in all, which leaves rbp to a frame pointer.
WINDOW_MAX = 8


def window_regs(n):
    return [f"%[w{j}]" for j in range(n)]


def window_reduction(out, n, win):
    """The word by word reduction with t[i .. i + N) in the registers win: row
    i adds q m into the window (the low halves of the products on the OF
    chain, the high halves one word up on the CF chain), stores its carry
    word at t[i] and takes t[i + N] into the register that the row cleared.
    At the end the window holds t[N .. 2 N)."""
    win = list(win)
    for i in range(n):
        out.append(f"movq {win[0]}, %%rdx")
        out.append(f"imulq {mem('t', 2 * n)}, %%rdx")
        out.append(f"xorl %k[low], %k[low]")
        for j in range(n):
            out.append(f"mulx {mem('m', j)}, {LOW}, %[high]")
            out.append(f"adox {LOW}, {win[j]}")
            if j + 1 < n:
                out.append(f"adcx %[high], {win[j + 1]}")
        # win[0] is zero now; the carry word is high + CF + OF.
        out.append(f"adcx {win[0]}, %[high]")
        out.append(f"adox {win[0]}, %[high]")
        out.append(f"movq %[high], {mem('t', i)}")
        out.append(f"movq {mem('t', i + n)}, {win[0]}")
        win = win[1:] + win[:1]
    return win


def window_finish(out, n, win, dest):
    """dest := V = window + t[0 .. N) (below 2 m), less m where V >= m: the
    sum on the CF chain, its carry kept, then V - m into t[0 .. N) by a
    borrow chain and the choice between the two."""
    out.append(f"xorl %k[low], %k[low]")
    for j in range(n):
        out.append(f"adcx {mem('t', j)}, {win[j]}")
    out.append(f"adcx {LOW}, {LOW}")
    for j in range(n):
        out.append(f"movq {win[j]}, %[high]")
        out.append(f"{'subq' if j == 0 else 'sbbq'} {mem('m', j)}, %[high]")
        out.append(f"movq %[high], {mem('t', j)}")
    # low = carry - borrow: 0 where V >= m (the difference stands), -1 where
    # V < m; a carry with no borrow cannot happen below 2 m.
    out.append(f"sbbq $0, {LOW}")
    if dest == "ptrs":
        out.append(f"movq 16(%[ptrs]), %[high]")
        target = lambda j: f"{8 * j}(%[high])"
    else:
        target = lambda j: mem(dest, j)
    out.append(f"testq {LOW}, {LOW}")
    for j in range(n):
        out.append(f"cmovzq {mem('t', j)}, {win[j]}")
        out.append(f"movq {win[j]}, {target(j)}")


def window_prologue(n):
    # The scratch area holds t[0 .. 2 N) and the inverse at t[2 N].
    return [f"movq %[inverse], %%rdx", f"leaq -{frame(n) + 8}(%%rsp), %%rsp", f"movq %%rdx, {mem('t', 2 * n)}"]


def window_square(n):
    win = window_regs(n)
    out = window_prologue(n)
    regs = (LOW, "%[high]", win[0])
    for i in range(n - 1):
        out.append(f"movq {mem('a', i)}, %%rdx")
        carry = row(out, "a", i + 1, n - 1 - i, 2 * i + 1, i > 0, regs=regs)
        out.append(f"movq {carry}, {mem('t', i + n)}")
    # Doubling on the CF chain, the squares on the OF chain; the low N words
    # go straight into the window, the others through rdx (free once the
    # square of a[k] is formed) back to t.
    out.append(f"xorl %k[low], %k[low]")
    for k in range(n):
        out.append(f"movq {mem('a', k)}, %%rdx")
        out.append(f"mulx %%rdx, {LOW}, %[high]")
        for w, part in ((2 * k, LOW), (2 * k + 1, "%[high]")):
            reg = win[w] if w < n else "%%rdx"
            if w == 0:
                out.append(f"movq {part}, {reg}")
                continue
            if w == 2 * n - 1:
                out.append(f"movl $0, %%edx")
            else:
                out.append(f"movq {mem('t', w)}, {reg}")
            out.append(f"adcx {reg}, {reg}")
            out.append(f"adox {part}, {reg}")
            if w >= n:
                out.append(f"movq {reg}, {mem('t', w)}")
    win = window_reduction(out, n, win)
    window_finish(out, n, win, "a")
    out.append(f"leaq {frame(n) + 8}(%%rsp), %%rsp")
    return out


def window_product(n):
    win = window_regs(n)
    out = window_prologue(n)
    # a and b through two window registers, free until the reduction.
    a_ptr, b_ptr = win[n - 1], win[n - 2]
    out.append(f"movq 0(%[ptrs]), {a_ptr}")
    out.append(f"movq 8(%[ptrs]), {b_ptr}")
    regs = (LOW, "%[high]", win[0])
    for i in range(n):
        out.append(f"movq {8 * i}({b_ptr}), %%rdx")
        body = []
        carry = row(body, "a", 0, n, i, i > 0, regs=regs)
        out.extend(line.replace("(%[a])", f"({a_ptr})") for line in body)
        out.append(f"movq {carry}, {mem('t', i + n)}")
    for j in range(n):
        out.append(f"movq {mem('t', j)}, {win[j]}")
    win = window_reduction(out, n, win)
    window_finish(out, n, win, "ptrs")
    out.append(f"leaq {frame(n) + 8}(%%rsp), %%rsp")
    return out


def window_routine(kind, n, lines):
    window = ", ".join(f'[w{j}] "=&r"(w[{j}])' for j in range(n))
    if kind == "square":
        signature = f"square<{n}>(word* a, const word* m, const word*, word inverse)"
        setup = ""
        inputs = '[a] "r"(a)'
    else:
        signature = (f"multiply<{n}>(word* out, const word* a, const word* b, const word* m, const word*, "
                     "word inverse)")
        setup = "const word* const ptrs[] = {a, b, out};\n    "
        inputs = '[ptrs] "r"(ptrs)'
    return f"""
template <>
[[gnu::always_inline]] inline void {signature}
{{
    {setup}word w[{n}], low, high, factor;
    asm volatile({asm_body(lines).strip()}
        : {window}, [low] "=&r"(low), [high] "=&r"(high), "=&d"(factor)
        : {inputs}, [m] "r"(m), [inverse] "rm"(inverse)
        : "cc", "memory");
}}
"""


def asm_body(lines):
    return "\n".join(f'        "{line}\\n\\t"' for line in lines)


HEADER = """\
#pragma once
// Internal to the number library. Generated by tal/montgomery_adx_gen.py; do
// not edit by hand.
//
// The Montgomery square and product of N = {first} .. {last} words as
// straight-line mulx/adcx/adox code (x86-64 with BMI2 and ADX; the caller
// asks the processor first), each in one asm statement with its scratch
// words below the stack's red zone. The generator describes the method.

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
        if n <= WINDOW_MAX:
            parts.append(window_routine("square", n, window_square(n)))
            parts.append(window_routine("product", n, window_product(n)))
        else:
            parts.append(routine("square", n, square(n)))
            parts.append(routine("product", n, product(n)))
    parts.append(FOOTER)
    sys.stdout.write("".join(parts))


if __name__ == "__main__":
    main()
