#!/usr/bin/env python3
"""seqextend -j, the lock per sequence, and the starts that are left out.

Several sequences on four processes end with the output and the files of a
run on one, a failing name among them. One sequence with -j 4 runs the ECM
curves of its term on four threads: the files are those of -j 1 and of GP.
A sequence whose lock another run holds is left out (exit 65) untouched; a
start value beyond the capacity is left out too. The progress line appears
on a terminal only, and never with -q.

Skipped (exit 0 with a note) where seqextend is not built."""
import fcntl
import os
import pty
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import test_seqextend as t  # noqa: E402

LEFT_OUT = 65
# A term whose cofactor is above the size PARI takes whole: GMP-ECM splits
# off the three P13 before PARI takes the rest.
ECM_TERM = 4 * 1000000000039 * 2000000000003 * 3000000000013 * 70000000000000000013 * 3000000000000000000000007


def files_of(scratch):
    """Every file but the prime table, by name, with its bytes."""
    return {name: scratch.read(name) for name in sorted(os.listdir(scratch.dir)) if name != "primetab.bin"}


def check_parallel_sequences(failures):
    names = [276, 840, "abc", 1064, 10, 12496]
    for options in (["--to-index", 100], ["--format=tsv", "--to-index", 60]):
        with harness.Scratch() as one, harness.Scratch() as four:
            serial = t.run_extend(one, *options, *names)
            parallel = t.run_extend(four, "-j", 4, *options, *names)
            failures.equal(serial[0], 66, f"{options}: -j 1 exit code (a name that is no start value)")
            failures.equal(parallel, serial, f"{options}: -j 4 exit code, output and notes against -j 1")
            failures.equal(files_of(four), files_of(one), f"{options}: -j 4 files against -j 1")
    with harness.Scratch() as scratch:
        for bad in ("0", "x", "1025"):
            code, _, err = t.run_extend(scratch, "-j", bad, 276)
            failures.equal((code, files_of(scratch)), (64, {}), f"-j {bad}: a usage error ({err!r})")


def check_ecm_threads(failures):
    terms, nxt, cycle = t.gp_terms(ECM_TERM, 0)
    outcomes = {}
    for jobs in (1, 4):
        with harness.Scratch() as scratch:
            code, _, err = t.run_extend(scratch, "-j", jobs, "--to-index", 0, ECM_TERM)
            # No progress line either: standard error is no terminal.
            failures.equal((code, err), (0, ""), f"-j {jobs} on one term: exit code and notes")
            t.same_file(failures, scratch.read(f"{ECM_TERM}.elf"), t.expected_elf(terms, nxt, cycle),
                        f"-j {jobs} on one term: .elf against GP")
            outcomes[jobs] = files_of(scratch)
    failures.equal(outcomes[4], outcomes[1], "one term: the files of -j 4 against -j 1")


def check_lock(failures):
    with harness.Scratch() as scratch:
        with open(scratch.path("276.lock"), "w") as held:
            fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
            code, out, err = t.run_extend(scratch, "--to-index", 20, "276.alq", 10)
            failures.equal(code, LEFT_OUT, f"locked: exit code ({err!r})")
            failures.check("276.alq: another run is extending this sequence (276.lock is locked); left out" in err,
                           f"locked: note ({err!r})")
            failures.check(out.startswith("10: "), f"locked: the next name is extended ({out!r})")
            failures.equal(sorted(files_of(scratch)), ["10.alq", "10.elf", "276.lock"], "locked: files")
        code, _, err = t.run_extend(scratch, "--to-index", 20, 276)
        failures.equal(code, 0, f"lock let go: exit code ({err!r})")
        failures.equal(scratch.exists("276.lock"), False, "lock let go: the lock file removed at the end")
        failures.check(scratch.exists("276.elf"), "lock let go: the sequence extended")


def check_left_out_starts(failures):
    with harness.Scratch() as scratch:
        code, _, err = t.run_extend(scratch, 2**1024)
        failures.equal(code, LEFT_OUT, f"start at 2^1024: exit code ({err!r})")
        failures.check("beyond the capacity of a term (2^1024); left out" in err, f"start at 2^1024: note ({err!r})")
        failures.equal(files_of(scratch), {}, "start at 2^1024: no files")


def run_on_terminal(scratch, *args, screen_too=False):
    """The run with standard error (and with screen_too standard output) on a
    pseudo-terminal; what it wrote there."""
    controller, terminal = pty.openpty()
    proc = subprocess.Popen([t.SEQEXTEND, *map(str, args)], cwd=scratch.dir,
                            stdout=terminal if screen_too else subprocess.DEVNULL, stderr=terminal)
    os.close(terminal)
    shown = b""
    while True:
        try:
            piece = os.read(controller, 65536)
        except OSError:
            break
        if not piece:
            break
        shown += piece
    os.close(controller)
    proc.wait()
    return proc.returncode, shown.decode(errors="replace")


def check_progress(failures):
    # ECM first, then PARI on a C59 for about two seconds.
    start = t.KILL_TERM
    with harness.Scratch() as scratch:
        code, shown = run_on_terminal(scratch, "--to-index", 0, start)
        failures.equal(code, 0, "progress: exit code")
        failures.check(f"{start}: index 0, C82, " in shown and " s" in shown, f"progress: the line ({shown[:300]!r})")
        failures.check(" on C" in shown, f"progress: the engine at work ({shown[-300:]!r})")
        failures.check(shown.count("\r\x1b[K") >= 4, "progress: redrawn while PARI works")
        failures.check(shown.endswith("\r\x1b[K"), f"progress: erased at the end ({shown[-80:]!r})")
    with harness.Scratch() as scratch:
        code, shown = run_on_terminal(scratch, "-q", "--to-index", 0, start)
        failures.equal((code, shown), (0, ""), "progress: nothing with -q")
    # Several sequences on processes of their own: the run draws the line of
    # the term that has taken longest, and takes it off the screen before a
    # summary line is shown.
    with harness.Scratch() as scratch:
        code, shown = run_on_terminal(scratch, "-j", 2, "--to-index", 0, 276, start, screen_too=True)
        failures.equal(code, 0, "progress with -j: exit code")
        failures.check(f"\x1b[K{start}: index 0, C82, " in shown and " on C" in shown,
                       f"progress with -j: the line ({shown[:300]!r})")
        summary = f"{start}: index 0, 82 digits:"
        failures.check(summary in shown, f"progress with -j: the summary ({shown[-300:]!r})")
        at = shown.find(summary)
        failures.check(at > 0 and shown[:at].endswith(("\n", "\x1b[K")),
                       f"progress with -j: the summary on a line of its own ({shown[max(0, at - 120):at + 40]!r})")
        failures.check(shown.endswith("\n"), f"progress with -j: nothing left drawn ({shown[-80:]!r})")


def main():
    if not os.access(t.SEQEXTEND, os.X_OK):
        print("skipped: seqextend is not built (it needs libecm-dev and libpari-dev)")
        return
    failures = harness.Failures()
    check_parallel_sequences(failures)
    check_ecm_threads(failures)
    check_lock(failures)
    check_left_out_starts(failures)
    check_progress(failures)
    failures.finish()
    print("seqextend -j, lock and progress: all checks passed")


if __name__ == "__main__":
    main()
