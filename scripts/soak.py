#!/usr/bin/env python3
"""Differential soak: random start values and limits, PARI/GP's true
sequences against what seqgrow writes, and the seqpack -> seqgrow round
trip. Not part of the default test run.

    scripts/soak.py --minutes 10                 # bounded in time
    scripts/soak.py --replay 1234567890          # one batch again

Each batch takes a random limit 10^k and a dozen random start values (below
2^31, so that the interval form of the limit mode chooses them), some in
seqs/. GP computes every sequence with complete factorizations
(tests/whole/gp_oracle.py). Each .alq is made by the difficult-factor rule,
either whole or cut after a random term (seqgrow then goes on the unguided
way), and then:
  1. seqgrow <low> <high> 1 <k> must write every .elf, .log, the screen and
     seqstat.dat exactly as the model says;
  2. seqpack over the true .elf files must write the .alq the rule gives for
     their complete lines, and seqgrow of those .alq files must give the same
     files again.
The first disagreement stops the soak: it is printed with the batch's seed
(--replay repeats the batch exactly), every sequence's start value, limit
and how its .alq was made, and the batch's input files are kept in a
directory whose name is printed.

The programs are taken from $SEQTOOLS_BIN_DIR, or --bin, or build/bin.
"""
import argparse
import os
import random
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(HERE)
WHOLE_TESTS = os.path.join(SOURCE_DIR, "tests", "whole")

# Limits 10^k: GP factors terms of these sizes within moments.
LIMIT_EXPONENTS = (6, 45)
SEQUENCES_PER_BATCH = 12
# Start values are drawn log-uniformly below this (the limit mode's interval
# reads names as signed 32-bit numbers).
START_BELOW = 2 ** 31 - 1
CUT_SHARE = 0.35     # .alq files cut after a random term
SEQS_SHARE = 0.25    # files put in seqs/
GP_JOBS = 4


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--minutes", type=float, default=10.0, help="time bound (default 10)")
    p.add_argument("--seed", type=int, default=None, help="seed of the run (default: from the clock)")
    p.add_argument("--replay", type=int, default=None, metavar="BATCH_SEED", help="run one batch again")
    p.add_argument("--bin", default=None, help="directory of seqgrow and seqpack")
    p.add_argument("--keep", default=None, help="where to keep a failing batch (default: the current directory)")
    return p.parse_args()


def setup_modules(args):
    bin_dir = args.bin or os.environ.get("SEQTOOLS_BIN_DIR") or os.path.join(SOURCE_DIR, "build", "bin")
    os.environ["SEQTOOLS_BIN_DIR"] = os.path.abspath(bin_dir)
    os.environ.setdefault("SEQTOOLS_SOURCE_DIR", SOURCE_DIR)
    sys.path.insert(0, WHOLE_TESTS)
    import gp_cases
    import gp_oracle
    import harness
    for program in (harness.SEQGROW, harness.SEQPACK):
        if not os.access(program, os.X_OK):
            sys.exit(f"soak: {program} not found (build first, or give --bin)")
    return gp_cases, gp_oracle, harness


def random_start(rng):
    # Log-uniform, so that small start values (which end or cycle) and large
    # ones are both common; now and then a well-known one.
    if rng.random() < 0.1:
        return rng.choice([0, 1, 6, 10, 12, 25, 28, 95, 138, 220, 276, 552, 564, 1064, 1210, 8128, 12496])
    digits = rng.uniform(0.5, 9.33)
    return min(START_BELOW, int(10 ** digits))


def make_batch(rng, g, gp_cases):
    """The files of one batch: a limit exponent and SeqFiles."""
    exponent = rng.randint(*LIMIT_EXPONENTS)
    limit = 10 ** exponent
    starts = []
    while len(starts) < SEQUENCES_PER_BATCH:
        s = random_start(rng)
        if s not in starts:
            starts.append(s)
    seqs = g.gp_sequences([(s, limit, g.ALL_TERMS) for s in starts], jobs=GP_JOBS)
    files = []
    for seq in seqs:
        factored = sum(1 for q in seq.factors if q is not None)
        subdir = "seqs" if rng.random() < SEQS_SHARE else ""
        if factored > 1 and rng.random() < CUT_SHARE:
            upto = rng.randrange(-1, factored - 1)
            files.append(gp_cases.rule_file(seq, upto, subdir))
        else:
            files.append(gp_cases.rule_file(seq, None, subdir))
    return exponent, files


def round_trip(failures, g, gp_cases, harness, title, files, params):
    """seqpack over the true .elf files, then seqgrow of what it wrote."""
    order = gp_cases.expansion_order(files, params)
    limit = gp_cases.run_limit(params)
    truth = {f.name: g.expected_seqgrow(f.seq, f.alq, limit) for f in order}
    packed = []
    with harness.Scratch() as s:
        for f in order:
            s.write(f.name + ".elf", truth[f.name].elf)
        # Without parameters seqpack takes 0 .. 10^8 only, and it does not
        # exchange bounds: the same interval in ascending order.
        low, high = sorted(params[:2])
        code, out, err = s.run(harness.SEQPACK, low, high, timeout=900)
        failures.check(code == 0, f"[{title}] seqpack {low} {high} over the true .elf files: "
                                  f"exit code {code}, stderr {err[:400]!r}")
        for f in order:
            want = g.expected_seqpack_alq(truth[f.name])
            got = s.read(f.name + ".alq") if s.exists(f.name + ".alq") else None
            hint = f"[{title}] {gp_cases.reproduce_hint(f, params)}"
            if got is None:
                failures.check(False, f"{hint}\n  seqpack wrote no {f.name}.alq")
                continue
            if got != want:
                failures.check(False, f"{hint}\n  seqpack of the true {f.name}.elf: .alq differs "
                                      f"(expected {want.hex()[:200]}, got {got.hex()[:200]})")
            packed.append(gp_cases.SeqFile(f.seq, got, "written by seqpack from the true .elf", f.subdir))
    gp_cases.run_seqgrow(failures, f"{title}, seqgrow of seqpack's .alq", packed, params, expect=truth)
    return truth


def keep_batch(files, params, batch_seed, where):
    path = os.path.join(where, f"soak-failure-{batch_seed}")
    os.makedirs(path, exist_ok=True)
    for f in files:
        target = os.path.join(path, f.subdir, f.name + ".alq")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as out:
            out.write(f.alq)
    with open(os.path.join(path, "README"), "w") as out:
        out.write(f"seqgrow {' '.join(map(str, params))}   (run here with a primetab.bin)\n"
                  f"scripts/soak.py --replay {batch_seed}\n")
        for f in files:
            out.write(f"{f.subdir + '/' if f.subdir else ''}{f.name}.alq: {f.note}\n")
    return path


def run_batch(batch_seed, modules, stats, keep_dir):
    gp_cases, g, harness = modules
    rng = random.Random(batch_seed)
    exponent, files = make_batch(rng, g, gp_cases)
    names = [f.name for f in files]
    values = [int(n) for n in names]
    low, high = min(values), max(values)
    if rng.random() < 0.5:
        low, high = high, low  # the bounds may come in either order
    params = (low, high, 1, exponent)
    title = f"batch {batch_seed}"
    failures = harness.Failures()
    expected = gp_cases.run_seqgrow(failures, title, files, params)
    if not failures.messages:
        round_trip(failures, g, gp_cases, harness, title, files, params)
    stats["batches"] += 1
    stats["sequences"] += len(expected)
    stats["lines"] += sum(len(e.elf_lines) for e in expected)
    stats["cut"] += sum(1 for f in files if f.upto is not None)
    if failures.messages:
        print(f"\nFIRST DISAGREEMENT in batch {batch_seed} (limit 10^{exponent}):")
        for m in failures.messages[:5]:
            print("FAIL:", m)
        print("\nThe batch's sequences:")
        for f in files:
            print(f"  {gp_cases.reproduce_hint(f, params)}")
        path = keep_batch(files, params, batch_seed, keep_dir)
        print(f"\nInput files kept in {path}")
        print(f"Reproduce: scripts/soak.py --replay {batch_seed} --bin {os.environ['SEQTOOLS_BIN_DIR']}")
        return False
    return True


def main():
    args = parse_args()
    modules = setup_modules(args)
    stats = {"batches": 0, "sequences": 0, "lines": 0, "cut": 0}
    keep_dir = os.path.abspath(args.keep or os.getcwd())
    begin = time.monotonic()
    if args.replay is not None:
        ok = run_batch(args.replay, modules, stats, keep_dir)
    else:
        seed = args.seed if args.seed is not None else int(time.time())
        print(f"soak: seed {seed}, {args.minutes} minutes, programs in {os.environ['SEQTOOLS_BIN_DIR']}")
        rng = random.Random(seed)
        ok = True
        while ok and time.monotonic() - begin < args.minutes * 60:
            ok = run_batch(rng.randrange(2 ** 32), modules, stats, keep_dir)
    elapsed = time.monotonic() - begin
    print(f"\nsoak: {stats['batches']} batches, {stats['sequences']} sequences "
          f"({stats['cut']} with a cut .alq), {stats['lines']} .elf lines compared twice "
          f"(seqgrow, and seqpack -> seqgrow), {elapsed:.0f} s: {'clean' if ok else 'DISAGREEMENT'}")
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    shutil.which("gp") or sys.exit("soak: PARI/GP ('gp') is needed")
    main()
