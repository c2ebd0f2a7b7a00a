"""Inputs for the seqgrow whole-program tests: .alq files built from small
sequences by the difficult-factor rule, and helpers to run seqgrow."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

GREETING = harness.PRIME_TABLE_GREETING


def factorize(n):
    """Prime factorization of a small n by trial division: [(p, e), ...]."""
    factors = []
    d = 2
    while d * d <= n:
        if n % d == 0:
            e = 0
            while n % d == 0:
                n //= d
                e += 1
            factors.append((d, e))
        d += 1 if d == 2 else 2
    if n > 1:
        factors.append((n, 1))
    return factors


def sigma(factors):
    s = 1
    for p, e in factors:
        s *= sum(p ** k for k in range(e + 1))
    return s


def difficult_factors(factors):
    """The primes above 256, but the largest one when its exponent is 1."""
    stored = [p for p, _ in factors if p > 256]
    if factors and factors[-1][0] > 256 and factors[-1][1] == 1:
        stored.pop()
    return stored


def record_words(index, factor):
    limbs = []
    while factor:
        limbs.append(factor & 0xFFFF)
        factor >>= 16
    return [((index & 0xFFF) << 4) | len(limbs)] + limbs


def words_to_bytes(words):
    return b"".join(w.to_bytes(2, "little") for w in words)


def alq_of(records):
    """The .alq bytes of records [(term index, factor), ...], in order."""
    words = []
    for index, factor in records:
        words += record_words(index, factor)
    return words_to_bytes(words)


def sequence_alq(start, below, terms=65536):
    """The .alq bytes of the sequence of start, for its first `terms` terms
    below `below`."""
    records = []
    n, index = start, 0
    while 1 < n < below and index < terms:
        factors = factorize(n)
        records += [(index, p) for p in difficult_factors(factors)]
        n = sigma(factors) - n
        index += 1
    return alq_of(records)


def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def screen(*lines):
    return GREETING + "".join(line + "\n" for line in lines)
