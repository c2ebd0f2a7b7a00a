#!/usr/bin/env python3
"""seqextend against PARI/GP, seqgrow and itself.

GP computes the true continuation of a few sequences (factor(), sigma - n);
seqextend extends them and its .elf must equal, line for line, the text
those factorizations give. seqgrow regenerates the .elf from the .alq that
seqextend wrote, byte for byte the same. A run killed with SIGKILL in the
middle of a term, then resumed, ends with the same files as a run left
alone; a torn record at the .alq's end and an unended .elf line are cut off
and named. A wrong "factor" fed through the test seam is refused.

Skipped (exit 0 with a note) where seqextend is not built: it needs GMP-ECM
and PARI's library."""
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gp_oracle as g  # noqa: E402
import harness  # noqa: E402

SEQEXTEND = os.path.join(harness.BIN_DIR, "seqextend")
SEQGROW = os.path.join(harness.BIN_DIR, "seqgrow")
WRONG_FACTOR_SEAM = "SEQEXTEND_TEST_WRONG_FACTOR"

# GP: the terms 0 .. maxi with their factorizations, and how the sequence
# goes on behind the last one ("N next" with the index of the repeated term
# for a cycle, or "N 1").
_GP_TERMS = r"""
sx_run(s, maxi) = {
  my(n = s, i = 0, f, N, seen = Map(), j);
  while (1,
    f = factor(n);
    my(t = Str("F ", i, " ", n));
    for (k = 1, #f~, t = Str(t, " ", f[k,1], "^", f[k,2]));
    print(t);
    N = sigma(f) - n;
    mapput(seen, n, i);
    if (N == 1, print("N 1 -1"); return);
    if (N == 1184 || N == 2620 || N == 8128, print("N ", N, " 0"); return);
    if (mapisdefined(seen, N, &j), print("N ", N, " ", j); return);
    if (i == maxi, print("N ", N, " -1"); return);
    n = N; i++)
};
"""


def gp_terms(start, maxi):
    """[(n, [(p, e), ...]), ...] for the indexes 0 .. maxi (fewer when the
    sequence ends first), the next value and whether it closes a cycle."""
    script = _GP_TERMS + f"sx_run({start}, {maxi});\nquit;\n"
    proc = subprocess.run(g._gp_command(), input=script, capture_output=True, text=True, timeout=600)
    if proc.returncode != 0 or g._gp_errors(proc.stderr):
        raise g.ModelError(f"gp failed: {proc.stderr[:2000]}")
    terms, nxt, cycle = [], None, False
    for line in proc.stdout.split("\n"):
        w = line.split()
        if not w:
            continue
        if w[0] == "F":
            factors = [(int(p), int(e)) for p, e in (x.split("^") for x in w[3:])]
            terms.append((int(w[2]), factors))
        elif w[0] == "N":
            nxt, cycle = int(w[1]), int(w[2]) >= 0
    return terms, nxt, cycle


def expected_elf(terms, nxt, cycle):
    """The .elf of a run that factors every term GP listed: a closing line
    with the repeated value at a cycle (or the cycle values 1184, 2620 and
    8128 by which sequences enter theirs), nothing for 1."""
    lines = [f"{g.index_prefix(i)}{n} = {g.factor_text(f)}" for i, (n, f) in enumerate(terms)]
    if cycle:
        lines.append(f"{g.index_prefix(len(terms))}{nxt}")
    return "".join(line + "\r\n" for line in lines).encode()


def same_file(failures, actual, expected, what):
    """Byte for byte; a difference is shown by its first line."""
    if actual == expected:
        return True
    a, e = actual.split(b"\r\n"), expected.split(b"\r\n")
    first = next((k for k in range(min(len(a), len(e))) if a[k] != e[k]), min(len(a), len(e)))
    shown_a = a[first] if first < len(a) else None
    shown_e = e[first] if first < len(e) else None
    failures.check(False, f"{what}: first difference in line {first}: {shown_a!r}, expected {shown_e!r}")
    return False


def run_extend(scratch, *args, env=None):
    proc = subprocess.run([SEQEXTEND, *map(str, args)], cwd=scratch.dir, capture_output=True, timeout=600,
                          env=env)
    return proc.returncode, proc.stdout.decode(), proc.stderr.decode()


def check_against_gp(failures, scratch, start, maxi, args):
    terms, nxt, cycle = gp_terms(start, maxi)
    code, out, err = run_extend(scratch, *args, start)
    failures.equal(code, 0, f"{start}: exit code (stderr {err!r})")
    same_file(failures, scratch.read(f"{start}.elf"), expected_elf(terms, nxt, cycle), f"{start}: .elf against GP")
    failures.equal(scratch.exists(f"{start}.jnl"), False, f"{start}: journal left behind")
    return terms


def check_seqgrow_regenerates(failures, scratch, start):
    """seqgrow N N 1 308 on the .alq alone writes the same .elf (told to
    stop at a cycle, as seqextend always does); after a stop at an index,
    seqgrow goes on behind it, so there the .elf is the start of seqgrow's."""
    with harness.Scratch() as again:
        again.write(f"{start}.alq", scratch.read(f"{start}.alq"))
        code, _, err = again.run(SEQGROW, "--stop-at-cycle", start, start, 1, 308)
        failures.equal(code, 0, f"{start}: seqgrow exit code ({err!r})")
        ours = scratch.read(f"{start}.elf")
        same_file(failures, again.read(f"{start}.elf")[:len(ours)], ours,
                  f"{start}: the .elf seqgrow regenerates from seqextend's .alq")


def check_gp_sequences(failures):
    # (start, maxi, options): ends at 1, at the cycle value 1184, in the
    # amicable pair 220/284 and the sociable cycle of 12496, and two long
    # runs into terms that need the engines (30 to 40 digits).
    cases = [
        (10, 50, []),
        (1064, 50, []),
        (220, 50, []),
        (12496, 50, []),
        (276, 350, ["--to-index", 350]),
        (840, 170, ["--to-index", 170]),
    ]
    for start, maxi, args in cases:
        with harness.Scratch() as scratch:
            check_against_gp(failures, scratch, start, maxi, args)
            check_seqgrow_regenerates(failures, scratch, start)


def check_resume_after_cut(failures):
    """The same sequence in two runs, and a third after a torn end."""
    with harness.Scratch() as whole, harness.Scratch() as parts:
        run_extend(whole, "--to-index", 250, 276)
        run_extend(parts, "--to-index", 200, 276)
        code, _, err = run_extend(parts, "--to-index", 250, 276)
        failures.equal(code, 0, f"resume: exit code ({err!r})")
        failures.equal(parts.read("276.alq"), whole.read("276.alq"), "resume: .alq of two runs")
        same_file(failures, parts.read("276.elf"), whole.read("276.elf"), "resume: .elf of two runs")
        # A record cut short and an unended line, as a crash leaves them.
        parts.write("276.alq", parts.read("276.alq") + b"\x13\x0a\x01")
        parts.write("276.elf", parts.read("276.elf") + b" 251 .   1234")
        code, _, err = run_extend(parts, "--to-index", 250, 276)
        failures.equal(code, 0, f"torn end: exit code ({err!r})")
        failures.check("276.alq: a torn record at the end cut off (3 bytes)" in err, f"torn end: note ({err!r})")
        failures.check("276.elf: the unended last line cut off" in err, f"torn end: note ({err!r})")
        failures.equal(parts.read("276.alq"), whole.read("276.alq"), "torn end: .alq")
        same_file(failures, parts.read("276.elf"), whole.read("276.elf"), "torn end: .elf")


def check_elf_only(failures):
    """From an .elf alone seqextend writes the .alq seqpack would and goes
    on; a wrong line is a data fault (exit 1)."""
    with harness.Scratch() as whole, harness.Scratch() as from_elf:
        run_extend(whole, "--to-index", 120, 840)
        run_extend(from_elf, "--to-index", 80, 840)
        os.remove(from_elf.path("840.alq"))
        code, _, err = run_extend(from_elf, "--to-index", 120, "840.elf")
        failures.equal(code, 0, f".elf only: exit code ({err!r})")
        failures.equal(from_elf.read("840.alq"), whole.read("840.alq"), ".elf only: .alq")
        same_file(failures, from_elf.read("840.elf"), whole.read("840.elf"), ".elf only: .elf")
        text = from_elf.read("840.elf").replace(b" 3 .     9240 = 2^3 * 3 * 5 * 7 * 11",
                                                 b" 3 .     9240 = 2^3 * 3 * 5 * 7 * 13")
        os.remove(from_elf.path("840.alq"))
        from_elf.write("840.elf", text)
        code, _, err = run_extend(from_elf, "--to-index", 120, "840.elf")
        failures.equal(code, 1, f"wrong .elf line: exit code ({err!r})")
        failures.equal(sorted(os.listdir(from_elf.dir)), ["840.elf", "primetab.bin"],
                       "wrong .elf line: the .elf left as it was, no .alq")
        failures.equal(from_elf.read("840.elf"), text, "wrong .elf line: the .elf untouched")
    with harness.Scratch() as whole, harness.Scratch() as from_elf:
        # Both large primes of term 100 (75524213 * 178088909) wrong: the
        # engines factor the term before its line is found wrong, and the
        # .elf with the lines behind it must still be there as it was.
        run_extend(whole, "--to-index", 120, 840)
        text = whole.read("840.elf").replace(b" = 2 * 3 * 29 * 2281 * 75524213 * 178088909\r\n",
                                             b" = 2 * 3 * 29 * 2281 * 75524219 * 178088903\r\n")
        from_elf.write("840.elf", text)
        code, _, err = run_extend(from_elf, "--to-index", 120, "840.elf")
        failures.equal(code, 1, f"wrong .elf line split by the engines: exit code ({err!r})")
        failures.equal(from_elf.read("840.elf"), text, "wrong .elf line split by the engines: the .elf untouched")
        failures.equal(from_elf.exists("840.alq"), False, "wrong .elf line split by the engines: no .alq")


# Primes for a term whose cofactor only the engines split: P11 * P13 * C59
# for the kill test. GMP-ECM finds the P11 or the P13 at once (either comes
# first: the curves are random), and the other with the C59 is left to ECM
# again or to PARI, which then takes two seconds over the C59. (A P13 alone
# in front of the C59 leaves a C72 to ECM's first level only, 25 curves,
# which miss it in about one run of thirty.)
P11 = 10000000019
P13 = 1000000000039
P30A, P30B = 100000000000000000000000000319, 300000000000000000000000000007
KILL_TERM = 4 * P11 * P13 * P30A * P30B


def check_wrong_factor_refused(failures):
    """The seam alters the first result of an engine; the run refuses it
    and still writes the true sequence."""
    start, maxi = 276, 300
    terms, nxt, cycle = gp_terms(start, maxi)
    with harness.Scratch() as scratch:
        env = dict(os.environ, **{WRONG_FACTOR_SEAM: "1"})
        code, _, err = run_extend(scratch, "--to-index", maxi, start, env=env)
        failures.equal(code, 0, f"seam: exit code ({err!r})")
        failures.check("refused a result of PARI that is no proper factor of C" in err, f"seam: note ({err!r})")
        same_file(failures, scratch.read(f"{start}.elf"), expected_elf(terms, nxt, cycle), "seam: .elf")
        check_seqgrow_regenerates(failures, scratch, start)


def check_kill_in_term(failures):
    """SIGKILL while the engines work on the C59 of term 0: the primes ECM
    found before are in the journal, and the resumed run ends as one left
    alone."""
    start = KILL_TERM
    with harness.Scratch() as whole, harness.Scratch() as killed:
        code, _, err = run_extend(whole, "--to-index", 0, start)
        failures.equal(code, 0, f"kill: uninterrupted exit code ({err!r})")
        proc = subprocess.Popen([SEQEXTEND, "--to-index", "0", str(start)], cwd=killed.dir,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and proc.poll() is None:
            if killed.exists(f"{start}.jnl") and killed.read(f"{start}.jnl"):
                break
            time.sleep(0.01)
        proc.send_signal(signal.SIGKILL)
        proc.wait()
        kept = killed.read(f"{start}.jnl")
        failures.check(kept in (f"0 {P11}\n0 {P13}\n".encode(), f"0 {P13}\n0 {P11}\n".encode(),
                                f"0 {P11}\n".encode(), f"0 {P13}\n".encode()),
                       f"kill: the journal holds what ECM found ({kept!r})")
        failures.equal(killed.read(f"{start}.elf"), b"", "kill: nothing in the .elf before the term is complete")
        code, _, err = run_extend(killed, "--to-index", 0, start)
        failures.equal(code, 0, f"kill: resumed exit code ({err!r})")
        for ext in ("alq", "elf"):
            same_file(failures, killed.read(f"{start}.{ext}"), whole.read(f"{start}.{ext}"), f"kill: .{ext}")
        failures.equal(killed.exists(f"{start}.jnl"), False, "kill: journal removed")


def check_stops(failures):
    with harness.Scratch() as scratch:
        start = 4 * P30A * P30B * 9
        code, out, err = run_extend(scratch, "--max-cofactor", 50, start)
        failures.equal(code, 0, f"max-cofactor: exit code ({err!r})")
        failures.check("needs a number field sieve: C59 at index 0" in out, f"max-cofactor: summary ({out!r})")
        failures.equal(scratch.read(f"{start}.elf"), f"{g.index_prefix(0)}{start} = \r\n".encode(),
                       "max-cofactor: the unfinished line")
        code, out, _ = run_extend(scratch, "--digits", 20, 276)
        failures.equal(code, 0, "digits: exit code")
        last = scratch.read("276.elf").split(b"\r\n")[-2]
        failures.check(last.endswith(b" = ") and len(last.split()[2]) == 20, f"digits: last line {last!r}")
        # A stop within the known terms leaves the longer .elf as it is.
        before = scratch.read("276.elf"), scratch.read("276.alq")
        code, out, _ = run_extend(scratch, "--to-index", 3, 276)
        failures.equal((code, (scratch.read("276.elf"), scratch.read("276.alq"))), (0, before),
                       "a stop within the known terms")
    with harness.Scratch() as scratch:
        code, out, _ = run_extend(scratch, "--time", "0.3s", 276)
        failures.check(code == 0 and "time is up at index" in out, f"time: {code} {out!r}")
        # The term in progress is left with the factors found so far; a stop
        # that falls between two terms leaves the last line complete.
        last = scratch.read("276.elf").split(b"\r\n")[-2]
        failures.check(b" = " in last, f"time: the last line {last!r}")
        for bad in (["--time", "0"], ["--digits", "x"], ["--to-index", "-1"], ["--bogus"], []):
            code, _, _ = run_extend(scratch, *bad, *([] if bad == [] else [276]))
            failures.equal(code, 64, f"usage: {bad}")
        code, _, _ = run_extend(scratch, "abc")
        failures.equal(code, 66, "no start value: exit code")
    with harness.Scratch() as scratch:
        # 259 stored for term 2 of 276 (696 = 2^3 * 3 * 29): it does not divide.
        scratch.write("276.alq", b"\x21\x00\x03\x01")
        code, out, err = run_extend(scratch, 276)
        failures.check(code == 1 and "E R R O R:  Non factor read." in out, f"non factor: {code} {out!r} {err!r}")
        failures.equal(sorted(os.listdir(scratch.dir)), ["276.alq", "primetab.bin"], "non factor: files left")
    with harness.Scratch() as scratch:
        code, out, _ = run_extend(scratch, "--format=tsv", 10, 1064)
        failures.equal(out, "start\tlast_index\tdigits\tlargest_index\tlargest_digits\tlast_term\tending\t"
                            "cycle_length\tstop_index\n10\t2\t1\t0\t2\t7\tone\t\t3\n"
                            "1064\t1\t4\t1\t4\t1336\tcycle\t2\t2\n", "tsv records")
        code, out, _ = run_extend(scratch, "--format", "json", "--to-index", 3, 276)
        failures.equal(out, '{"start": 276, "last_index": 3, "digits": 4, "largest_index": 3, "largest_digits": 4, '
                            '"last_term": "1104", "ending": "to_index", "cycle_length": null, "stop_index": 3}\n',
                       "json record")


def main():
    if not os.access(SEQEXTEND, os.X_OK):
        print("skipped: seqextend is not built (it needs libecm-dev and libpari-dev)")
        return
    failures = harness.Failures()
    check_gp_sequences(failures)
    check_resume_after_cut(failures)
    check_elf_only(failures)
    check_wrong_factor_refused(failures)
    check_kill_in_term(failures)
    check_stops(failures)
    failures.finish()
    print("seqextend: all checks passed")


if __name__ == "__main__":
    main()
