#!/usr/bin/env python3
"""Speed report: seqtools side by side with GMP, in one run.

    python3 bench/run_speed_report.py [--bin DIR] [--corpus DIR | --cache DIR] [--repeat N]
                                      [--kernel-repetitions R] [--unguided-count N] [--skip-kernel]

Four parts, each ratio printed beside its target:
  kernel     seqtools_bench (Google Benchmark, JSON, repetitions interleaved at
             random): the median time of each BM_tal_<op> over its BM_gmp_<op>
             twin on the same operands;
  corpus     seqgrow over the benchmark corpus (in a directory without .elf
             files, then once more replacing them, then once more after a
             line end has been added to each), then seqpack over the .elf
             files it wrote (with the .alq files removed, then once more
             replacing them, then once more after a byte has been added to
             each), against seqgrow_peer and seqpack_peer
             (bench/peers/, minimal programs on GMP's mpz with the same
             algorithms and the same output): median wall time of --repeat
             runs, the two programs of a pair run alternately in identical
             fresh copies, CPU time (user + system) shown below each;
  unguided   seqgrow against its peer on empty .alq files named after terms
             of 30 to 60 digits taken from the corpus's GP results, so that
             every term goes through the full pass over the primes below
             65536 and the probable-prime test: terms per second;
  memory     the peak resident set (GNU time's %M) of each program run alone
             on each sequence of the corpus.

  shared     when the hand-tuned GMP pair of ../shared/peers is there (or
             --shared-peers names it): its bench.sh on the timing corpus
             (make_bench_corpus.sh OUT 1) and the big-term corpus
             (make_big_corpus.sh OUT 5 300), made in ~/.cache when missing;
             the paired median ratios it prints, against the targets of 0.8,
             and the peak resident set of seqgrow on the largest .alq of
             each corpus.

Every run's output files must equal its peer's (.elf, .log, seqstat.dat;
.alq also the corpus's); a difference ends the report with exit code 1.
With --strict a missed target gives exit code 2."""
import argparse
import json
import os
import random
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

import gp_oracle  # noqa: E402
import harness  # noqa: E402
import make_corpus  # noqa: E402

KIB_PER_MIB = 1024
PEAK_LIMIT_MIB = 8
GNU_TIME = "/usr/bin/time"
KERNEL_TARGET = 1.5
CORPUS_TARGET = 1.0
UNGUIDED_TARGET = 1.5
# The kernel operations with a target; every other BM_tal_<op> with a
# BM_gmp_<op> twin is shown for information.
KERNEL_TARGETS = [
    ("mul_30x30", "tal_mul 30x30 limbs"),
    ("divmod_60by30", "tal_divmod 60/30 limbs"),
    ("mod_small_30", "tal_mod_small 30 limbs"),
    ("to_string_145", "tal_to_string 145 digits"),
    ("primtest_480", "primtest 480-bit prime"),
]
UNGUIDED_DIGITS = (30, 60)
UNGUIDED_SEED = 20240611
OUTPUT_SUFFIXES = (".elf", ".log")


# ---------------------------------------------------------------------------
# Running a program.

def run(cmd, cwd):
    """(wall seconds, CPU seconds) of one run; fails loudly on a non-zero exit."""
    t0 = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - t0
    proc.returncode = os.waitstatus_to_exitcode(status)
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if proc.returncode != 0:
        raise SystemExit(f"{' '.join(cmd)} in {cwd} failed with {proc.returncode}: {err[:2000]}")
    return wall, usage.ru_utime + usage.ru_stime


def peak_kib(cmd, cwd):
    """The peak resident set of one run in KiB, from GNU time."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        proc = subprocess.run([GNU_TIME, "-o", report.name, "-f", "%x %M", *cmd], cwd=cwd,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        fields = report.read().split()[-2:]
    if proc.returncode != 0 or len(fields) != 2 or int(fields[0]) != 0:
        raise SystemExit(f"{' '.join(cmd)} in {cwd} failed: {fields} {proc.stderr[:2000]}")
    return int(fields[1])


def scratch(files_from, names):
    """A fresh directory holding primetab.bin and copies of the named files."""
    return harness.copied_directory(files_from, names, prefix="seqtools-speed-")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def differing_outputs(ours, peer, bases, suffixes):
    """Names of the output files that differ between two directories."""
    bad = []
    for base in bases:
        for suffix in suffixes:
            a, b = os.path.join(ours, base + suffix), os.path.join(peer, base + suffix)
            if not (os.path.exists(a) and os.path.exists(b) and read(a) == read(b)):
                bad.append(base + suffix)
    return bad


def append_to_each(work, names, tail):
    for name in names:
        with open(os.path.join(work, name), "ab") as f:
            f.write(tail)


def elf_lines(work, bases):
    return sum(read(os.path.join(work, b + ".elf")).count(b"\n") for b in bases)


def median_pair(samples):
    return statistics.median(w for w, _ in samples), statistics.median(c for _, c in samples)


# ---------------------------------------------------------------------------
# The parts of the report.

def kernel_part(bench, repetitions, min_time):
    cmd = [bench, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}",
           "--benchmark_report_aggregates_only=true", "--benchmark_enable_random_interleaving=true",
           f"--benchmark_min_time={min_time}", "--benchmark_filter=BM_(tal|gmp)_"]
    proc = subprocess.run(cmd, capture_output=True, text=True)
    if proc.returncode != 0:
        raise SystemExit(f"{bench} failed: {proc.stderr[:2000]}")
    report = json.loads(proc.stdout)
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    medians = {}
    for b in report["benchmarks"]:
        if b.get("aggregate_name") == "median":
            medians[b["run_name"]] = b["cpu_time"] * scale[b["time_unit"]]
    targeted = dict(KERNEL_TARGETS)
    others = [name[len("BM_tal_"):] for name in medians
              if name.startswith("BM_tal_") and name[len("BM_tal_"):] not in targeted]
    rows = []
    for op in [op for op, _ in KERNEL_TARGETS] + others:
        ours, peer = medians.get(f"BM_tal_{op}"), medians.get(f"BM_gmp_{op}")
        if ours is None or peer is None:
            if op in targeted:
                raise SystemExit(f"{bench} has no BM_tal_{op} / BM_gmp_{op} pair")
            continue
        label = targeted.get(op, f"  {op}")
        rows.append(row(f"{label} (ns)", ours, peer, ours / peer, KERNEL_TARGET if op in targeted else None))
    return rows


def corpus_part(bins, corpus, files, repeat):
    """seqgrow and seqpack over the corpus against their peers; returns rows
    and a list of output files that differ."""
    bases = [n[:-4] for n in files]
    grow = {"ours": [], "peer": []}
    regrow = {"ours": [], "peer": []}
    regrow_changed = {"ours": [], "peer": []}
    pack = {"ours": [], "peer": []}
    repack = {"ours": [], "peer": []}
    repack_changed = {"ours": [], "peer": []}
    bad = []
    terms = 0
    for r in range(repeat):
        dirs = {side: scratch(corpus, files) for side in ("ours", "peer")}
        try:
            order = ("ours", "peer") if r % 2 == 0 else ("peer", "ours")
            for side in order:
                grow[side].append(run([bins["seqgrow" if side == "ours" else "seqgrow_peer"]], dirs[side]))
            # Again, now that every .elf exists: the usual run, which
            # replaces the files.
            for side in order:
                regrow[side].append(run([bins["seqgrow" if side == "ours" else "seqgrow_peer"]], dirs[side]))
            # Once more with every .elf changed, so that none is left as it
            # is: each has one line end too many.
            for side in order:
                append_to_each(dirs[side], [b + ".elf" for b in bases], b"\r\n")
            for side in order:
                regrow_changed[side].append(run([bins["seqgrow" if side == "ours" else "seqgrow_peer"]], dirs[side]))
            if r == 0:
                terms = elf_lines(dirs["ours"], bases)
                bad += differing_outputs(dirs["ours"], dirs["peer"], bases, OUTPUT_SUFFIXES)
                bad += differing_outputs(dirs["ours"], dirs["peer"], ["seqstat"], [".dat"])
            for side in order:
                for n in files:
                    os.remove(os.path.join(dirs[side], n))
            for side in order:
                pack[side].append(run([bins["seqpack" if side == "ours" else "seqpack_peer"]], dirs[side]))
            # Again, now that every .alq exists: the usual run, which
            # replaces the files.
            for side in order:
                repack[side].append(run([bins["seqpack" if side == "ours" else "seqpack_peer"]], dirs[side]))
            # Once more with every .alq changed: a stray byte at the end,
            # behind records that the .elf holds, so nothing is kept of it.
            for side in order:
                append_to_each(dirs[side], files, b"\0")
            for side in order:
                repack_changed[side].append(run([bins["seqpack" if side == "ours" else "seqpack_peer"]], dirs[side]))
            if r == 0:
                for side in order:
                    bad += [f"{side}: {n}" for n in files
                            if not os.path.exists(os.path.join(dirs[side], n))
                            or read(os.path.join(dirs[side], n)) != read(os.path.join(corpus, n))]
        finally:
            for d in dirs.values():
                shutil.rmtree(d, ignore_errors=True)
    rows = []
    for label, samples in ((f"seqgrow, corpus of {terms} terms, no .elf present (s)", grow),
                           ("seqgrow, the same, replacing the .elf files (s)", regrow),
                           ("seqgrow, the same, every old .elf different (s)", regrow_changed),
                           ("seqpack, the .elf files it wrote, no .alq present (s)", pack),
                           ("seqpack, the same, replacing the .alq files (s)", repack),
                           ("seqpack, the same, every old .alq different (s)", repack_changed)):
        (ow, oc), (pw, pc) = median_pair(samples["ours"]), median_pair(samples["peer"])
        rows.append(row(label, ow, pw, ow / pw, CORPUS_TARGET))
        rows.append(row("  CPU time, user + system (s)", oc, pc, oc / pc, None))
    return rows, bad


def unguided_starts(cache, count, digits):
    """Terms of the corpus's GP sequences with a digit count in range, each
    the first of a run of terms that the full pass and the probable-prime
    test factor (or the term that stops it): empty .alq files named after
    them make seqgrow work the unguided way on every term."""
    specs = make_corpus.draw_specs(make_corpus.DEFAULT_COUNT, make_corpus.DEFAULT_SEED)
    seqs = make_corpus.gp_with_cache(specs, cache, 4)
    lo, hi = digits
    starts = set()
    for seq in seqs:
        ok = [f is not None and gp_oracle.unguided_factorable(f) for f in seq.factors]
        in_range = [lo <= len(str(t)) <= hi for t in seq.terms]
        for k, t in enumerate(seq.terms):
            if not in_range[k] or not ok[k] or (k > 0 and in_range[k - 1] and ok[k - 1]):
                continue
            # The run must end within GP's terms, at a term that stops seqgrow.
            end = k
            while end < len(ok) and ok[end]:
                end += 1
            if end < len(ok):
                starts.add(t)
    chosen = sorted(starts)
    if len(chosen) > count:
        chosen = sorted(random.Random(UNGUIDED_SEED).sample(chosen, count))
    return chosen


def unguided_part(bins, cache, count, repeat):
    starts = unguided_starts(cache, count, UNGUIDED_DIGITS)
    source = tempfile.mkdtemp(prefix="seqtools-unguided-")
    bases = [str(t) for t in starts]
    files = [b + ".alq" for b in bases]
    for name in files:
        open(os.path.join(source, name), "wb").close()
    samples = {"ours": [], "peer": []}
    bad = []
    terms = 0
    try:
        for r in range(repeat):
            dirs = {side: scratch(source, files) for side in ("ours", "peer")}
            try:
                order = ("ours", "peer") if r % 2 == 0 else ("peer", "ours")
                for side in order:
                    samples[side].append(run([bins["seqgrow" if side == "ours" else "seqgrow_peer"]], dirs[side]))
                if r == 0:
                    terms = elf_lines(dirs["ours"], bases)
                    bad += differing_outputs(dirs["ours"], dirs["peer"], bases, OUTPUT_SUFFIXES)
            finally:
                for d in dirs.values():
                    shutil.rmtree(d, ignore_errors=True)
    finally:
        shutil.rmtree(source, ignore_errors=True)
    (ow, _), (pw, _) = median_pair(samples["ours"]), median_pair(samples["peer"])
    label = f"seqgrow unguided, {len(starts)} starts of {UNGUIDED_DIGITS[0]}-{UNGUIDED_DIGITS[1]} digits, {terms} terms (terms/s)"
    return [row(label, terms / ow, terms / pw, ow / pw, UNGUIDED_TARGET)], bad


def memory_part(bins, corpus, files):
    """The largest peak of each program over per-sequence runs: the sequence
    alone in a directory, the program without parameters."""
    peaks = {"seqgrow": [0, 0], "seqpack": [0, 0]}
    work = scratch(corpus, [])
    try:
        for name in files:
            base = name[:-4]
            for i, (grow, pack) in enumerate((("seqgrow", "seqpack"), ("seqgrow_peer", "seqpack_peer"))):
                shutil.copyfile(os.path.join(corpus, name), os.path.join(work, name))
                peaks["seqgrow"][i] = max(peaks["seqgrow"][i], peak_kib([bins[grow]], work))
                os.remove(os.path.join(work, name))
                peaks["seqpack"][i] = max(peaks["seqpack"][i], peak_kib([bins[pack]], work))
                for suffix in (".alq", ".elf", ".log"):
                    p = os.path.join(work, base + suffix)
                    if os.path.exists(p):
                        os.remove(p)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    rows = []
    for program in ("seqgrow", "seqpack"):
        ours, peer = (v / KIB_PER_MIB for v in peaks[program])
        r = row(f"{program} peak memory, largest of {len(files)} runs (MiB)", ours, peer, ours / peer, None)
        r["target"] = f"< {PEAK_LIMIT_MIB} MiB"
        r["verdict"] = "PASS" if ours < PEAK_LIMIT_MIB else "FAIL"
        rows.append(r)
    return rows


# ---------------------------------------------------------------------------
# The hand-tuned pair in ../shared/peers: its own script times both sides
# and compares the files.

SHARED_TARGET = 0.8
SHARED_CORPORA = [
    # (name, directory under the cache, script, its arguments after OUT)
    ("timing corpus", "seqtools-bench-corpus", "make_bench_corpus.sh", ["1"]),
    ("big-term corpus", "seqtools-big-corpus", "make_big_corpus.sh", ["5", "300"]),
]


def default_shared_peers():
    path = os.path.join(os.path.dirname(REPO), "shared", "peers")
    return path if os.path.isfile(os.path.join(path, "bench.sh")) else None


def shared_corpus(peers, cache_home, directory, script, arguments):
    path = os.path.join(cache_home, directory)
    if not any(n.endswith(".alq") for n in (os.listdir(path) if os.path.isdir(path) else [])):
        subprocess.run([os.path.join(peers, script), path, *arguments], check=True, stdout=subprocess.DEVNULL)
    return path


def bench_sh_figures(text):
    """{"seqgrow": (product ms, reference ms, paired ratio, identical line), "seqpack": ...} from bench.sh."""
    figures = {}
    lines = text.splitlines()
    for program, ratio_prefix in (("seqgrow", "ratio "), ("seqpack", "seqpack ratio ")):
        times = [ln.split() for ln in lines if ln.startswith(f"{program}  product ") and " ms " in ln]
        ratios = [ln for ln in lines if ln.startswith(ratio_prefix)]
        same = [ln for ln in lines if ln.startswith(f"{program}  product's ")]
        if not times or not ratios:
            continue
        fields = times[0]
        figures[program] = (float(fields[2]), float(fields[5]), float(ratios[-1].split()[-1]),
                            same[0] if same else "")
    return figures


def shared_part(bins, peers, runs, skip_memory):
    cache_home = os.environ.get("XDG_CACHE_HOME", os.path.join(os.path.expanduser("~"), ".cache"))
    rows, bad = [], []
    for name, directory, script, arguments in SHARED_CORPORA:
        corpus = shared_corpus(peers, cache_home, directory, script, arguments)
        proc = subprocess.run([os.path.join(peers, "bench.sh"), os.path.dirname(bins["seqgrow"]), corpus],
                              env={**os.environ, "RUNS": str(runs)}, capture_output=True, text=True)
        if proc.returncode != 0:
            raise SystemExit(f"bench.sh on {corpus} failed: {proc.stdout[-2000:]} {proc.stderr[-2000:]}")
        for program, (ours, peer, ratio, same) in bench_sh_figures(proc.stdout).items():
            rows.append(row(f"{program} {name}, shared peer (ms)", ours, peer, ratio, SHARED_TARGET))
            counts = same.split(":")[-1].split()
            if len(counts) < 3 or counts[0] != counts[2]:
                bad.append(f"{program} on {corpus}: {same}")
        if not skip_memory:
            alq = [n for n in os.listdir(corpus) if n.endswith(".alq")]
            largest = max(alq, key=lambda n: os.path.getsize(os.path.join(corpus, n)))
            work = tempfile.mkdtemp(prefix="seqtools-peak-")
            try:
                shutil.copy(os.path.join(corpus, largest), work)
                primetab = os.path.join(corpus, "primetab.bin")
                if os.path.exists(primetab):
                    shutil.copy(primetab, work)
                kib = peak_kib([bins["seqgrow"], os.path.splitext(largest)[0]], work)
            finally:
                shutil.rmtree(work, ignore_errors=True)
            r = row(f"seqgrow peak RSS, largest file of the {name} (MiB)", kib / KIB_PER_MIB, PEAK_LIMIT_MIB,
                    kib / KIB_PER_MIB / PEAK_LIMIT_MIB, 1.0)
            rows.append(r)
    return rows, bad


# The table.

def row(measure, ours, peer, ratio, target):
    r = {"measure": measure, "ours": ours, "peer": peer, "ratio": ratio}
    if target is None:
        r["target"], r["verdict"] = "-", "info"
    else:
        r["target"] = f"<= {target:.1f}x"
        r["verdict"] = "PASS" if ratio <= target else "FAIL"
    return r


def number(x):
    if x >= 10000:
        return f"{x:.0f}"
    if x >= 100:
        return f"{x:.1f}"
    return f"{x:.3f}"


def print_table(rows):
    width = max(len(r["measure"]) for r in rows)
    print(f"{'measure':<{width}}  {'ours':>10}  {'peer':>10}  {'ratio':>7}  {'target':>9}  verdict")
    for r in rows:
        print(f"{r['measure']:<{width}}  {number(r['ours']):>10}  {number(r['peer']):>10}  "
              f"{r['ratio']:>6.2f}x  {r['target']:>9}  {r['verdict']}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default=os.environ.get("SEQTOOLS_BIN_DIR", os.path.join(REPO, "build", "bin")),
                        help="directory holding seqgrow, seqpack, the peers and seqtools_bench "
                             "(a build with -DSEQTOOLS_BENCH=ON; default build/bin)")
    parser.add_argument("--corpus", help="an existing corpus directory (default: make one)")
    parser.add_argument("--cache", help="GP cache of the corpus (default: <bin>/../corpus-cache)")
    parser.add_argument("--repeat", type=int, default=11, help="runs of each whole program (median)")
    parser.add_argument("--kernel-repetitions", type=int, default=9)
    parser.add_argument("--kernel-min-time", type=float, default=0.2, help="seconds per benchmark repetition")
    parser.add_argument("--unguided-count", type=int, default=400, help="start values of the unguided part")
    parser.add_argument("--skip-kernel", action="store_true")
    parser.add_argument("--skip-memory", action="store_true")
    parser.add_argument("--shared-peers", default=default_shared_peers(),
                        help="the hand-tuned GMP pair's folder with bench.sh (default ../shared/peers when there)")
    parser.add_argument("--shared-runs", type=int, default=7, help="RUNS for the shared pair's bench.sh")
    parser.add_argument("--shared-only", action="store_true",
                        help="only the shared pair's part (no bench/peers build needed)")
    parser.add_argument("--json", help="also write the rows to this file")
    parser.add_argument("--strict", action="store_true", help="exit with 2 when a target is missed")
    args = parser.parse_args()

    bin_dir = os.path.abspath(args.bin)
    if args.shared_only:
        if not args.shared_peers:
            raise SystemExit("--shared-only needs the shared pair: pass --shared-peers")
        bins = {p: os.path.join(bin_dir, p) for p in ("seqgrow", "seqpack")}
        rows, bad = shared_part(bins, args.shared_peers, args.shared_runs, args.skip_memory)
        print(f"seqtools against the hand-tuned GMP pair ({args.shared_peers}), bench.sh with RUNS={args.shared_runs}: "
              "median of paired ratios ours / peer")
        print_table(rows)
        if bad:
            print("FAIL: files differ: " + "; ".join(bad))
            sys.exit(1)
        if args.strict and any(r["verdict"] == "FAIL" for r in rows):
            sys.exit(2)
        return
    names = ["seqgrow", "seqpack", "seqgrow_peer", "seqpack_peer"] + ([] if args.skip_kernel else ["seqtools_bench"])
    bins = {p: os.path.join(bin_dir, p) for p in names}
    for path in bins.values():
        if not os.access(path, os.X_OK):
            raise SystemExit(f"no program {path}; build with -DSEQTOOLS_BENCH=ON or pass --bin")
    if not args.skip_memory and not os.access(GNU_TIME, os.X_OK):
        raise SystemExit(f"the memory part needs GNU time ({GNU_TIME}, Debian package 'time'), or --skip-memory")

    cache = args.cache or os.path.join(os.path.dirname(bin_dir), "corpus-cache")
    made = None
    corpus = args.corpus
    if corpus is None:
        made = corpus = tempfile.mkdtemp(prefix="seqtools-corpus-")
        make_corpus.make_corpus(corpus, cache)
    try:
        files = sorted(n for n in os.listdir(corpus) if n.lower().endswith(".alq"))
        rows = []
        if not args.skip_kernel:
            rows += kernel_part(bins["seqtools_bench"], args.kernel_repetitions, args.kernel_min_time)
        corpus_rows, bad = corpus_part(bins, corpus, files, args.repeat)
        rows += corpus_rows
        unguided_rows, bad_unguided = unguided_part(bins, cache, args.unguided_count, args.repeat)
        rows += unguided_rows
        bad += bad_unguided
        if not args.skip_memory:
            rows += memory_part(bins, corpus, files)
        if args.shared_peers:
            shared_rows, bad_shared = shared_part(bins, args.shared_peers, args.shared_runs, args.skip_memory)
            rows += shared_rows
            bad += bad_shared
    finally:
        if made:
            shutil.rmtree(made, ignore_errors=True)

    print(f"seqtools against GMP: kernel medians of {args.kernel_repetitions} repetitions (CPU time), "
          f"programs medians of {args.repeat} runs (wall time); ratio = ours / peer "
          "(for terms/s: peer's rate / ours)")
    print_table(rows)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(rows, f, indent=1)
    if bad:
        print(f"FAIL: {len(bad)} output files differ from the peer's or the corpus's: " + " ".join(bad[:20]))
        sys.exit(1)
    print("every output file equals its peer's; seqpack's and its peer's .alq files equal the corpus's")
    if args.strict and any(r["verdict"] == "FAIL" for r in rows):
        sys.exit(2)


if __name__ == "__main__":
    main()
