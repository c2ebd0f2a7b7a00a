#!/usr/bin/env python3
"""Regenerates the bundled example sequences with PARI/GP.

    python3 examples/make_examples.py [output directory]

GP computes each sequence with complete factorizations; the .alq keeps the
difficult factors of every term by the rule of the format (every prime
above 256 except the largest when it occurs once). Without an argument the
files are written into examples/ beside this script."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "whole"))

import gp_oracle as g  # noqa: E402

# Reaches 1 after 177 terms (the last term above 1 is the prime 59).
REACHES_ONE = 138
# Ends at the amicable value 1184 after 56 terms.
ENDS_IN_CYCLE = 8832
# The famous open sequence, stored up to terms of about 10^50.
LONG_START = 276
LONG_LIMIT = 10 ** 50
# 720720 * Q * P with Q the first prime above 10^30 (stored, 7 limbs) and P
# a prime of 108 digits (the largest, not stored): its successor is above the
# default limit of about 10^144.
LIMIT_Q = "nextprime(10^30)"
LIMIT_P = "nextprime(5 * 10^143 \\ (720720 * nextprime(10^30)))"
LIMIT_MULTIPLIER = 720720


def long_cut(seq):
    """The last index whose records the long example keeps: the latest term
    whose successor cannot be factored without stored factors, so that
    seqgrow, going on by itself after the file's end, stops there at once."""
    for k in range(len(seq.terms) - 2, -1, -1):
        if not g.unguided_factorable(seq.factors[k + 1]):
            return k
    raise g.ModelError("no term of the long example stops the unguided way")


def examples():
    """[(file name, GpSequence, .alq bytes, what it shows)]"""
    q, p = g.gp_values([LIMIT_Q, LIMIT_P])
    big = LIMIT_MULTIPLIER * q * p
    one, cycle, long_seq, limit_seq = g.gp_sequences(
        [(REACHES_ONE, g.DEFAULT_LIMIT, g.ALL_TERMS),
         (ENDS_IN_CYCLE, g.DEFAULT_LIMIT, g.ALL_TERMS),
         (LONG_START, LONG_LIMIT, g.ALL_TERMS),
         (big, g.DEFAULT_LIMIT, g.ALL_TERMS)], known_primes=[q, p])
    cut = long_cut(long_seq)
    return [
        (f"{REACHES_ONE}.alq", one, g.alq_bytes(one), "reaches 1"),
        (f"{ENDS_IN_CYCLE}.alq", cycle, g.alq_bytes(cycle), "ends in a cycle"),
        (f"{LONG_START}.alq", long_seq, g.alq_bytes(long_seq, cut), f"stored up to term {cut}"),
        (f"{big}.alq", limit_seq, g.alq_bytes(limit_seq), "reaches the default limit"),
    ]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    os.makedirs(out, exist_ok=True)
    for name, _, data, what in examples():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print(f"{name[:20]}{'...' if len(name) > 20 else ''}: {len(data)} bytes, {what}")


if __name__ == "__main__":
    main()
