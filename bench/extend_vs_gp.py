#!/usr/bin/env python3
"""seqextend against PARI/GP extending the same aliquot sequence.

Both sides start from the same term (the first term of FROM digits of the
sequence of --start, found once with GP beforehand) and stop at the first
term of TO digits, which neither factors: the same terms are factored by
both. GP runs the loop of aliquot.gp (factor, sigma - n) in a fresh `gp`
process with one thread; seqextend runs in a fresh empty directory with that
term as its start value, one thread (-j 1). Each side's figure covers its
whole process (start-up included: PARI's session in both), CPU time (user +
system, from the children's rusage) and wall time. The runs alternate
(GP, seqextend, GP, ...) and each figure is the best of --repeat runs; the
ratio is seqextend / GP (below 1: seqextend is faster).

    python3 bench/extend_vs_gp.py build/bin/seqextend --ranges 30-40 40-50 50-60
"""

import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time

GP_THREADS = "nbthreads=1"
GP_STACK = "parisize=64000000"


def gp_eval(script):
    out = subprocess.run(["gp", "-q", "-f", "-D", GP_THREADS, "-D", GP_STACK], input=script,
                         capture_output=True, text=True, check=True)
    return out.stdout.strip()


def first_term_of(start, digits):
    """The index and value of the first term of at least `digits` digits."""
    script = f"""
n = {start}; i = 0;
while (n < 10^({digits} - 1), n = sigma(n) - n; i++; if (n == 1, error("terminates")));
print(i, " ", n);
"""
    index, value = gp_eval(script).split()
    return int(index), value


def gp_loop(value, digits):
    """GP's side: the aliquot.gp loop from `value` to the first term of `digits` digits."""
    return f"""
n = {value}; c = 0;
while (n < 10^({digits} - 1), F = factor(n); n = prod(k = 1, #F~, (F[k, 1]^(F[k, 2] + 1) - 1) / (F[k, 1] - 1)) - n; c++);
print(c);
"""


def timed(command, **kwargs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    out = subprocess.run(command, capture_output=True, text=True, **kwargs)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if out.returncode != 0:
        sys.exit(f"{command[0]} failed ({out.returncode}): {out.stderr}")
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, wall, out.stdout


def run_gp(value, digits):
    cpu, wall, out = timed(["gp", "-q", "-f", "-D", GP_THREADS, "-D", GP_STACK], input=gp_loop(value, digits))
    return cpu, wall, int(out.strip())


def run_seqextend(binary, value, digits, extra):
    with tempfile.TemporaryDirectory(prefix="extend-vs-gp-") as work:
        cpu, wall, _ = timed([binary, "-q", "-j", "1", "--digits", str(digits), *extra, value], cwd=work)
        with open(os.path.join(work, value + ".elf"), encoding="ascii") as elf:
            complete = sum(1 for line in elf if not line.rstrip().endswith("="))
    return cpu, wall, complete


def measure(binary, start, low, high, repeat, extra):
    index, value = first_term_of(start, low)
    gp_best = [float("inf")] * 2
    ours_best = [float("inf")] * 2
    for _ in range(repeat):
        gp_cpu, gp_wall, gp_terms = run_gp(value, high)
        cpu, wall, terms = run_seqextend(binary, value, high, extra)
        if terms != gp_terms:
            sys.exit(f"{start} {low}-{high}: GP factored {gp_terms} terms, seqextend {terms}")
        gp_best = [min(gp_best[0], gp_cpu), min(gp_best[1], gp_wall)]
        ours_best = [min(ours_best[0], cpu), min(ours_best[1], wall)]
    return index, gp_terms, gp_best, ours_best


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("seqextend", help="the seqextend binary")
    parser.add_argument("--start", default="276", help="the sequence's start value (default 276)")
    parser.add_argument("--ranges", nargs="+", default=["30-40", "40-50", "50-60"],
                        help="digit ranges FROM-TO (default 30-40 40-50 50-60)")
    parser.add_argument("--repeat", type=int, default=3, help="runs per side, the best counts (default 3)")
    parser.add_argument("--extra", default="", help="further seqextend options, e.g. '--prove-digits 0'")
    args = parser.parse_args()
    binary = os.path.abspath(args.seqextend)
    extra = args.extra.split()
    print(f"load {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores; best of {args.repeat}")
    print("digits  index  terms  GP cpu  ours cpu  ratio  GP wall  ours wall  ratio")
    for text in args.ranges:
        low, high = (int(part) for part in text.split("-"))
        index, terms, gp, ours = measure(binary, args.start, low, high, args.repeat, extra)
        print(f"{low:>2}-{high:<3} {index:>6} {terms:>6} {gp[0]:>7.2f} {ours[0]:>9.2f} {ours[0] / gp[0]:>6.2f}"
              f" {gp[1]:>8.2f} {ours[1]:>10.2f} {ours[1] / gp[1]:>6.2f}")


if __name__ == "__main__":
    main()
