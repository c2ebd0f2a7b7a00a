#!/usr/bin/env python3
"""Whole-program benchmark: seqgrow over the corpus, then seqpack over the
.elf files it wrote.

    python3 bench/run_whole_program.py [--bin DIR] [--corpus DIR | --cache DIR] [--repeat N] [--per-sequence]

Each program runs in a scratch directory holding a copy of the corpus and
primetab.bin; its wall time and peak memory (the child's maximum resident
set) are measured per run, and the median of --repeat runs is shown.
seqpack's .alq files must equal the corpus's. With --per-sequence, seqgrow
and seqpack also run once per sequence, to show that peak memory does not
grow with the length of a sequence."""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(HERE, "corpus"))
sys.path.insert(0, os.path.join(REPO, "tests", "whole"))

import harness  # noqa: E402
import make_corpus  # noqa: E402

KIB_PER_MIB = 1024
GNU_TIME = "/usr/bin/time"
# Without GNU time: runs the program given on its command line and prints
# its exit code and ru_maxrss of the waited-for child in KiB. Linux counts
# into a child's maximum the pages of the process it was forked from (here
# a Python interpreter), so this is only an upper bound.
MEASURE = ("import resource, subprocess, sys\n"
           "code = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL).returncode\n"
           "print(code, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n")


def measure(cmd, cwd):
    """(wall seconds, peak KiB) of one run; fails loudly on a non-zero exit."""
    t0 = time.perf_counter()
    if os.access(GNU_TIME, os.X_OK):
        with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
            proc = subprocess.run([GNU_TIME, "-o", report.name, "-f", "%x %M", *cmd], cwd=cwd,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            wall = time.perf_counter() - t0
            fields = report.read().split()[-2:]
    else:
        proc = subprocess.run([sys.executable, "-c", MEASURE, *cmd], cwd=cwd, capture_output=True, text=True)
        wall = time.perf_counter() - t0
        fields = proc.stdout.split()
    if proc.returncode != 0 or len(fields) != 2 or int(fields[0]) != 0:
        raise SystemExit(f"{' '.join(cmd)} in {cwd} failed: {fields} {proc.stderr[:2000]}")
    return wall, int(fields[1])


def peak_note():
    if os.access(GNU_TIME, os.X_OK):
        return "peak: maximum resident set from GNU time"
    return "peak: ru_maxrss, an upper bound (includes the launching interpreter's pages)"


def fresh_copy(corpus, files):
    return harness.copied_directory(corpus, files, prefix="seqtools-bench-")


def count_lines(work, names):
    total = 0
    for name in names:
        with open(os.path.join(work, name), "rb") as f:
            total += f.read().count(b"\n")
    return total


def whole_corpus(bins, corpus, files, repeat):
    """Median (wall, peak) of seqgrow and of seqpack over the whole corpus,
    and the number of .elf lines; checks seqpack's .alq against the corpus."""
    grow, pack = [], []
    lines = 0
    mismatches = []
    for _ in range(repeat):
        work = fresh_copy(corpus, files)
        try:
            grow.append(measure([bins["seqgrow"]], work))
            elfs = [n[:-4] + ".elf" for n in files]
            lines = count_lines(work, elfs)
            for name in files:
                os.remove(os.path.join(work, name))
            pack.append(measure([bins["seqpack"]], work))
            mismatches = [n for n in files if not same_file(os.path.join(work, n), os.path.join(corpus, n))]
        finally:
            shutil.rmtree(work, ignore_errors=True)
    return median(grow), median(pack), lines, mismatches


def same_file(a, b):
    if not os.path.exists(a):
        return False
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


def median(runs):
    return statistics.median(w for w, _ in runs), max(p for _, p in runs)


def per_sequence(bins, corpus, files):
    """Peak memory of each program on each sequence alone: (max KiB, KiB on
    the longest sequence, KiB on the shortest) per program."""
    work = fresh_copy(corpus, files)
    try:
        rows = []
        for name in files:
            base = name[:-4]
            _, grow_peak = measure([bins["seqgrow"], base], work)
            with open(os.path.join(work, base + ".elf"), "rb") as f:
                length = f.read().count(b"\n")
            _, pack_peak = measure([bins["seqpack"], base], work)
            rows.append((length, grow_peak, pack_peak))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    rows.sort()
    return {
        "seqgrow": (max(r[1] for r in rows), rows[-1][1], rows[0][1]),
        "seqpack": (max(r[2] for r in rows), rows[-1][2], rows[0][2]),
        "lengths": (rows[0][0], rows[-1][0]),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default=os.environ.get("SEQTOOLS_BIN_DIR", os.path.join(REPO, "build", "bin")),
                        help="directory holding seqgrow and seqpack (default build/bin)")
    parser.add_argument("--corpus", help="an existing corpus directory (default: make one)")
    parser.add_argument("--cache", help="GP cache for making the corpus (default: <bin>/../corpus-cache)")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--per-sequence", action="store_true")
    args = parser.parse_args()
    bins = {p: os.path.join(os.path.abspath(args.bin), p) for p in ("seqgrow", "seqpack")}
    for path in bins.values():
        if not os.access(path, os.X_OK):
            raise SystemExit(f"no program {path}; build it or pass --bin")

    made = None
    corpus = args.corpus
    if corpus is None:
        cache = args.cache or os.path.join(os.path.dirname(os.path.abspath(args.bin)), "corpus-cache")
        made = corpus = tempfile.mkdtemp(prefix="seqtools-corpus-")
        make_corpus.make_corpus(corpus, cache)
    try:
        files = sorted(n for n in os.listdir(corpus) if n.lower().endswith(".alq"))
        (gw, gp), (pw, pp), lines, mismatches = whole_corpus(bins, corpus, files, args.repeat)
        size = sum(os.path.getsize(os.path.join(corpus, n)) for n in files)
        print(f"corpus: {len(files)} sequences, {lines} terms (.elf lines), {size} bytes of .alq")
        print(f"{'program':<10}{'wall s':>10}{'terms/s':>12}{'peak MiB':>10}   (median of {args.repeat})")
        for name, wall, peak in (("seqgrow", gw, gp), ("seqpack", pw, pp)):
            print(f"{name:<10}{wall:>10.3f}{lines / wall:>12.0f}{peak / KIB_PER_MIB:>10.2f}")
        if args.per_sequence:
            r = per_sequence(bins, corpus, files)
            print(f"per sequence (lengths {r['lengths'][0]} .. {r['lengths'][1]} lines): peak MiB "
                  "max / on the longest / on the shortest")
            for name in ("seqgrow", "seqpack"):
                top, longest, shortest = (v / KIB_PER_MIB for v in r[name])
                print(f"{name:<10}{top:>8.2f}{longest:>8.2f}{shortest:>8.2f}")
        print(peak_note())
        if mismatches:
            print(f"FAIL: seqpack's .alq differs from the corpus for {len(mismatches)} files: "
                  + " ".join(mismatches[:20]))
            sys.exit(1)
        print("seqpack's .alq files equal the corpus's")
    finally:
        if made:
            shutil.rmtree(made, ignore_errors=True)


if __name__ == "__main__":
    main()
