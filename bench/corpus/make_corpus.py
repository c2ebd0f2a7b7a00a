#!/usr/bin/env python3
"""Writes the whole-program benchmark corpus: a directory of .alq files made
with PARI/GP.

    python3 bench/corpus/make_corpus.py OUTPUT_DIR [--cache DIR] [--count N] [--seed S]

Start values are drawn below 10^6 with a fixed seed; GP computes each
sequence with complete factorizations up to a limit drawn between 10^40 and
10^50. A sequence that ends by itself (1 or a cycle value) is kept whole.
A growing one is stored up to the last term whose successor seqgrow cannot
factor without stored factors, so that seqgrow, which expands the corpus
with the default limit, goes on by itself after the file's end for a few
terms and stops there; seqpack of the .elf files it writes then gives the
corpus's .alq files back. Sequences that run into a perfect number or an
amicable pair (65535 terms each) are left out, except 6.alq: an empty file,
65535 terms of 6.

GP's results are cached in --cache (put it in a build directory, never in
the source tree), so a rerun writes the same corpus at once."""
import argparse
import hashlib
import json
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "whole"))

import gp_oracle as g  # noqa: E402

DEFAULT_COUNT = 300
DEFAULT_SEED = 1234567
START_BELOW = 10 ** 6
LIMIT_DIGITS = (40, 50)
PERFECT_START = 6
CACHE_VERSION = 1


def draw_specs(count, seed):
    """(start, limit) pairs, more than `count` so that left-out ones can be
    replaced."""
    rng = random.Random(seed)
    specs = []
    seen = {PERFECT_START}
    while len(specs) < 2 * count:
        start = rng.randrange(2, START_BELOW)
        if start in seen:
            continue
        seen.add(start)
        specs.append((start, 10 ** rng.randint(*LIMIT_DIGITS)))
    return specs


def _to_json(seq):
    return {"start": seq.start, "limit": seq.limit, "full_upto": seq.full_upto,
            "terms": seq.terms, "factors": seq.factors, "successor": seq.successor}


def _from_json(d):
    seq = g.GpSequence(d["start"], d["limit"], d["full_upto"])
    seq.terms = d["terms"]
    seq.factors = [None if f is None else [tuple(pe) for pe in f] for f in d["factors"]]
    seq.successor = d["successor"]
    return seq


def gp_with_cache(specs, cache_dir, jobs):
    """GP sequences for (start, limit) pairs, from the cache when it holds them."""
    key = hashlib.sha256(repr((CACHE_VERSION, specs)).encode()).hexdigest()[:16]
    path = os.path.join(cache_dir, f"corpus-{key}.json") if cache_dir else None
    if path and os.path.exists(path):
        with open(path) as f:
            return [_from_json(d) for d in json.load(f)]
    seqs = g.gp_sequences([(s, lim, g.ALL_TERMS) for s, lim in specs], jobs=jobs)
    if path:
        os.makedirs(cache_dir, exist_ok=True)
        with open(path + ".tmp", "w") as f:
            json.dump([_to_json(q) for q in seqs], f)
        os.replace(path + ".tmp", path)
    return seqs


def stored_part(seq):
    """The .alq bytes of a corpus sequence and its number of terms as seqgrow
    regenerates it, or None when the sequence is left out."""
    if len(seq.terms) > g.INDEX_BOUND:
        return None
    if seq.successor == 1:
        return g.alq_bytes(seq), len(seq.terms)
    if seq.successor in g.CYCLE_VALUES:
        return g.alq_bytes(seq), len(seq.terms) + 1
    for k in range(len(seq.terms) - 2, -1, -1):
        if not g.unguided_factorable(seq.factors[k + 1]):
            return g.alq_bytes(seq, k), k + 2
    return None


def make_corpus(out_dir, cache_dir=None, count=DEFAULT_COUNT, seed=DEFAULT_SEED, jobs=4):
    """Writes the corpus; returns [(file name, number of terms)]."""
    specs = draw_specs(count, seed)
    seqs = gp_with_cache(specs, cache_dir, jobs)
    os.makedirs(out_dir, exist_ok=True)
    written = []
    for seq in seqs:
        if len(written) == count:
            break
        part = stored_part(seq)
        if part is None:
            continue
        data, terms = part
        name = f"{seq.start}.alq"
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)
        written.append((name, terms))
    if len(written) < count:
        raise g.ModelError(f"only {len(written)} usable sequences among {len(specs)} drawn")
    with open(os.path.join(out_dir, f"{PERFECT_START}.alq"), "wb"):
        pass
    written.append((f"{PERFECT_START}.alq", g.INDEX_BOUND + 1))
    return written


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out_dir")
    parser.add_argument("--cache", help="directory for GP's results (in a build directory)")
    parser.add_argument("--count", type=int, default=DEFAULT_COUNT)
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED)
    parser.add_argument("--jobs", type=int, default=4, help="gp processes at once")
    args = parser.parse_args()
    written = make_corpus(args.out_dir, args.cache, args.count, args.seed, args.jobs)
    terms = sum(t for _, t in written)
    size = sum(os.path.getsize(os.path.join(args.out_dir, n)) for n, _ in written)
    print(f"{len(written)} sequences, {terms} terms, {size} bytes of .alq in {args.out_dir}")


if __name__ == "__main__":
    main()
