#!/usr/bin/env python3
"""seqgrow on damaged and unusable files and under I/O faults: damaged .alq
records, directories, FIFOs and device links in the place of its inputs and
outputs, inputs that the directory search finds but that cannot be opened (a
dangling symlink, as a file removed between the search and the open; a
symlink loop; a symlink to a directory; a file without read permission), an
unwritable current directory, a full device under an output, under
seqstat.dat and under the screen, and a damaged or unusable primetab.bin.

Each ends with the documented exit code and message, a failed file
operation with the DOS error number and a message on stderr naming the
number and the file ("Run-time error N: <file>: <reason>"), and what was
done before the fault is kept: the sequence 10, expanded first, keeps its
.elf, its .log and its summary line in seqstat.dat."""
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
from seqgrow_fixtures import alq_of, crlf, screen  # noqa: E402

SEQGROW = harness.SEQGROW
GREETING = harness.PRIME_TABLE_GREETING
NOBODY = harness.NOBODY
# The distinct primes a factor list holds: as many as a term below 2^1024 can have.
FACTOR_LIST_CAPACITY = 131

ELF_10 = crlf([" 0 .     10 = 2 * 5", " 1 .     8 = 2^3", " 2 .     7 = 7"])
LOG_10 = crlf(["   0\t  1.0000", "   1\t  0.9031", "   2\t  0.8451", "   3\t  0.0000"])
SUMMARY_10 = "    10    2   0.85       1   0.90  7"


def scratch_with_10():
    """10 expands cleanly first (natural order), then 12 meets the fault."""
    s = harness.Scratch()
    s.write("10.alq", b"")
    return s


def check_report(f, err, code, name, what):
    """The report: one line "Run-time error <code>: <file>: <reason>"."""
    first = err.splitlines()[0] if err else ""
    f.check(first.startswith(f"Run-time error {code}: ") and name in first,
            f"{what}: stderr 'Run-time error {code}: ...{name}...', got {err!r}")


def check_10_kept(f, s, what, seqstat=True, out=None):
    """10's files are whole, its summary line is in seqstat.dat (unless
    seqstat.dat is the file that failed) and, given the screen, first on it."""
    if out is not None:
        f.check(out.startswith(screen(SUMMARY_10)), f"{what}: the summary of 10 comes first, got {out!r}")
    f.equal(s.read("10.elf"), ELF_10, f"{what}: 10.elf whole")
    f.equal(s.read("10.log"), LOG_10, f"{what}: 10.log whole")
    if seqstat:
        f.equal(s.read("seqstat.dat"), crlf([SUMMARY_10]), f"{what}: seqstat.dat keeps the line of 10")


def check_failure(f, s, code, file_name, what, args=()):
    rc, out, err = s.run(SEQGROW, *args)
    f.equal(rc, code, f"{what}: exit code (stderr {err!r})")
    check_report(f, err, code, file_name, what)
    check_10_kept(f, s, what, out=out)
    return out


def run_stdout_to(s, target, *args):
    """Runs seqgrow with standard output sent to `target` (a path)."""
    with open(target, "wb") as out:
        proc = subprocess.run([SEQGROW, *map(str, args)], cwd=s.dir, stdout=out,
                              stderr=subprocess.PIPE, timeout=300)
    return proc.returncode, proc.stderr.decode("latin-1")


def test_damaged_alq(f):
    cases = [
        # A record of 2 limbs for term 0 with only one of them.
        ("truncated record", bytes.fromhex("0200 0101")),
        # A head word and one byte of its limb: odd length.
        ("odd length", bytes.fromhex("0100 05")),
        # Whole records, then the file ends behind a head word.
        ("ends behind a head word", bytes.fromhex("1100 0701 2100")),
    ]
    for what, data in cases:
        with scratch_with_10() as s:
            s.write("12.alq", data)
            check_failure(f, s, 100, "12.alq", what)


def test_faults_in_the_records(f):
    with scratch_with_10() as s:
        # 257 does not divide 12.
        s.write("12.alq", alq_of([(0, 257)]))
        rc, out, err = s.run(SEQGROW)
        f.equal(rc, 1, "non factor: exit code")
        f.equal(out, screen(SUMMARY_10, "E R R O R:  Non factor read."), "non factor: screen")
        check_10_kept(f, s, "non factor", out=out)
        f.equal(s.read("12.elf"), b" 0 .     12 = ", "non factor: 12.elf keeps what was written")
        f.equal(s.read("12.log"), b"", "non factor: 12.log")
    with scratch_with_10() as s:
        s.write("12.alq", alq_of([(0, 257 + k) for k in range(FACTOR_LIST_CAPACITY + 1)]))
        rc, out, err = s.run(SEQGROW)
        f.equal(rc, 1, "more records for one term than a factor list holds: exit code")
        f.check("12.alq" in out and "term 0" in out and "E R R O R" in out,
                f"more records for one term than a factor list holds: a message naming the file and the term, got {out!r}")
        check_10_kept(f, s, "more records for one term than a factor list holds", out=out)
    with scratch_with_10() as s:
        # A start value beyond 2^1024 has 309 digits or more, a longer name than
        # a file system holds (255 bytes): the largest that can be found is
        # below the capacity and expanded, here up to the default limit that it
        # already exceeds.
        big = "1" + "0" * 250
        s.write(big + ".alq", b"")
        rc, out, err = s.run(SEQGROW)
        f.equal(rc, 0, f"a start value of 251 digits: exit code (stderr {err!r})")
        f.check(s.read(big + ".elf").startswith(b" 0 .     " + big.encode() + b" = 2^250 * 5^250"),
                "a start value of 251 digits: term 0 factored")


def test_random_files(f):
    """Whatever an .alq holds, seqgrow ends in an orderly way."""
    rng = random.Random(1234)
    with harness.Scratch() as s:
        for round_ in range(60):
            size = rng.choice([1, 2, 3, 4, 6, 9, 16, 40, 200])
            data = bytes(rng.randrange(256) for _ in range(size))
            if round_ % 3 == 0:
                # Mostly plausible head words: small indexes and limb counts.
                words = []
                while len(words) < size:
                    limbs = rng.randrange(16)
                    words += [(rng.randrange(8) << 4) | limbs] + [rng.randrange(65536) for _ in range(limbs)]
                data = b"".join(w.to_bytes(2, "little") for w in words[:size])
            s.write("1000.alq", data)
            rc, out, err = s.run(SEQGROW, 1000, timeout=120)
            f.check(rc in (0, 1, 100), f"random .alq {data.hex()}: exit code {rc}, stderr {err!r}")


def test_unusable_files(f):
    with scratch_with_10() as s:
        os.mkdir(s.path("12.alq"))
        check_failure(f, s, 5, "12.alq", "a directory named 12.alq")
    with scratch_with_10() as s:
        s.write("12.alq", b"")
        os.mkdir(s.path("12.elf"))
        check_failure(f, s, 5, "12.elf", "a directory named 12.elf")
    with scratch_with_10() as s:
        s.write("12.alq", b"")
        if s.full_file("12.elf"):
            check_failure(f, s, 101, "12.elf", "a full disk under 12.elf")
    with harness.SmallDiskScratch() as s:
        # The old .log is replaced only by a whole new one.
        if not s.skip("a full disk under the old 12.log"):
            s.write("12.alq", b"")
            s.write("12.log", b"old")
            s.fill()
            rc, out, err = s.run(SEQGROW)
            f.equal(rc, 101, f"a full disk: exit code (stderr {err!r})")
            f.equal(s.read("12.log"), b"old", "a full disk: the old 12.log kept")
            f.check(not any(".tmp" in n for n in os.listdir(s.dir)), "a full disk: no temporary")
    # Permission bits do not stop the superuser: as root the program runs as
    # "nobody", if it can.
    run_as = harness.unprivileged_prefix(SEQGROW)
    if run_as is None:
        print("skipped: unwritable current directory (running as root without setpriv)")
        return
    with scratch_with_10() as s:
        os.chmod(s.dir, 0o555)
        try:
            rc, out, err = s.run(*run_as, SEQGROW)
        finally:
            os.chmod(s.dir, 0o755)
        f.equal(rc, 5, f"unwritable current directory: exit code (stderr {err!r})")
        f.check("seqstat.dat" in err, f"unwritable current directory: stderr names seqstat.dat, got {err!r}")
        f.check(not s.exists("10.elf"), "unwritable current directory: nothing expanded")


def test_full_devices(f):
    # seqstat.dat on a full device: its first line cannot be written. The
    # files of 10 are complete before its summary line is written.
    with scratch_with_10() as s:
        if s.full_file("seqstat.dat"):
            rc, out, err = s.run(SEQGROW)
            f.equal(rc, 101, f"seqstat.dat on a full disk: exit code (stderr {err!r})")
            check_report(f, err, 101, "seqstat.dat", "seqstat.dat on a full disk")
            check_10_kept(f, s, "seqstat.dat on a full disk", seqstat=False)
            f.check(out.startswith(GREETING), f"seqstat.dat on a full disk: screen {out!r}")

    # The screen on a full device: the failure of the screen is reported as
    # such, never as success. Many sequences make the screen fail in the
    # middle of the run: what is on disk is whole up to there.
    with harness.Scratch() as s:
        # More summary lines than the screen's 64 KiB buffer holds, each
        # sequence ending soon at the limit 10^5.
        starts = list(range(2, 2400))
        for n in starts:
            s.write(f"{n}.alq", b"")
        rc, err = run_stdout_to(s, "/dev/full", starts[0], starts[-1], 1, 5)
        f.equal(rc, 101, f"screen on /dev/full: exit code (stderr {err!r})")
        check_report(f, err, 101, "standard output", "screen on /dev/full")
        lines = s.read("seqstat.dat").split(b"\r\n")
        f.check(lines[-1] == b"" and len(lines) > 1, f"screen on /dev/full: seqstat.dat ends with a whole line")
        done = len(lines) - 1
        f.check(0 < done < len(starts), f"screen on /dev/full: {done} summary lines, the failure comes mid-run")
        # Every sequence with a summary line has both files, each ended.
        for n in starts[:done]:
            for ext in ("elf", "log"):
                data = s.read(f"{n}.{ext}") if s.exists(f"{n}.{ext}") else None
                if not f.check(data is not None and (data == b"" or data.endswith(b"\r\n")),
                               f"screen on /dev/full: {n}.{ext} whole"):
                    break


def test_directories_in_place_of_outputs(f):
    # seqstat.dat is created before anything is expanded.
    with scratch_with_10() as s:
        os.mkdir(s.path("seqstat.dat"))
        rc, out, err = s.run(SEQGROW)
        f.equal(rc, 5, f"directory seqstat.dat: exit code (stderr {err!r})")
        check_report(f, err, 5, "seqstat.dat", "directory seqstat.dat")
        f.check(not s.exists("10.elf"), "directory seqstat.dat: nothing expanded")
    with scratch_with_10() as s:
        s.write("12.alq", b"")
        os.mkdir(s.path("12.log"))
        rc, out, err = s.run(SEQGROW)
        f.equal(rc, 5, f"directory 12.log: exit code (stderr {err!r})")
        check_report(f, err, 5, "12.log", "directory 12.log")
        check_10_kept(f, s, "directory 12.log")
        f.check(os.path.isdir(s.path("12.log")), "directory 12.log: still a directory")


def test_inputs_that_cannot_be_opened(f):
    """The search finds the entry; opening it fails. A dangling symlink is a
    file removed between the search and the open."""
    cases = [
        ("dangling symlink (file removed after the search)", lambda d: os.symlink("gone.alq", f"{d}/12.alq"), 2),
        ("symlink loop", lambda d: os.symlink("12.alq", f"{d}/12.alq"), 3),
        ("symlink to a directory", lambda d: (os.mkdir(f"{d}/x"), os.symlink("x", f"{d}/12.alq")), 5),
    ]
    for what, make, code in cases:
        for args, prefix in (((), ""), ((10, 20), ""), ((), "seqs/")):
            with scratch_with_10() as s:
                if prefix:
                    os.mkdir(s.path("seqs"))
                    os.rename(s.path("10.alq"), s.path("seqs/10.alq"))
                make(s.path(prefix))
                rc, out, err = s.run(SEQGROW, *args)
                title = f"{what}, {prefix or 'current directory'}, parameters {args}"
                f.equal(rc, code, f"{title}: exit code (stderr {err!r})")
                check_report(f, err, code, "12.alq", title)
                f.equal(out, screen(SUMMARY_10), f"{title}: screen")
                check_10_kept(f, s, title)
                f.check(not s.exists("12.elf"), f"{title}: no 12.elf")
    # The parameter names it directly.
    with harness.Scratch() as s:
        os.symlink("gone.alq", s.path("12.alq"))
        rc, out, err = s.run(SEQGROW, 12)
        f.equal(rc, 2, f"seqgrow 12, dangling 12.alq: exit code (stderr {err!r})")
        check_report(f, err, 2, "12.alq", "seqgrow 12, dangling 12.alq")


def test_unreadable_input(f):
    run_as = harness.unprivileged_prefix(SEQGROW)
    if run_as is None:
        print("skipped: unreadable .alq (root without setpriv)")
        return
    with scratch_with_10() as s:
        s.write("12.alq", bytes.fromhex("0100 0101"))
        os.chmod(s.path("12.alq"), 0)
        if run_as:
            for name in [".", *os.listdir(s.dir)]:
                os.chown(s.path(name), NOBODY, NOBODY)
        proc = subprocess.run([*run_as, SEQGROW], cwd=s.dir, capture_output=True, timeout=300)
        err = proc.stderr.decode("latin-1")
        f.equal(proc.returncode, 5, f"unreadable 12.alq: exit code (stderr {err!r})")
        check_report(f, err, 5, "12.alq", "unreadable 12.alq")
        check_10_kept(f, s, "unreadable 12.alq")
        os.chmod(s.path("12.alq"), 0o644)
        f.equal(s.read("12.alq"), bytes.fromhex("0100 0101"), "unreadable 12.alq: left as it was")


def test_prime_table(f):
    """primetab.bin is read before anything else: a damaged or unusable one
    stops the program with its error, or, when it only holds other numbers,
    is replaced by the computed table with a warning."""
    table = harness.prime_table_bytes()
    cases = [
        ("cut inside", lambda s: s.write("primetab.bin", table[:9001]), 100),
        ("one word short", lambda s: s.write("primetab.bin", table[:-2]), 100),
        ("a directory", lambda s: os.mkdir(s.path("primetab.bin")), 5),
        ("a dangling symlink", lambda s: os.symlink("gone.bin", s.path("primetab.bin")), 2),
    ]
    for program in (SEQGROW, harness.SEQPACK):
        name = os.path.basename(program)
        for what, make, code in cases:
            with harness.Scratch(with_prime_table=False) as s:
                s.write("10.alq", b"")
                s.write("10.elf", ELF_10)
                make(s)
                rc, out, err = s.run(program, 10)
                title = f"{name}, primetab.bin {what}"
                f.equal(rc, code, f"{title}: exit code (stderr {err!r})")
                check_report(f, err, code, "primetab.bin", title)
                f.equal(s.read("10.elf"), ELF_10, f"{title}: 10.elf untouched")
                f.check(not s.exists("10.log") and s.read("10.alq") == b"", f"{title}: nothing written")
        # A device or a FIFO is no prime table: refused at once (a FIFO
        # would stall the run), nothing written.
        for what, make in (("a symlink to /dev/full", lambda s: os.symlink("/dev/full", s.path("primetab.bin"))),
                           ("a FIFO", lambda s: os.mkfifo(s.path("primetab.bin")))):
            with harness.Scratch(with_prime_table=False) as s:
                s.write("10.alq", b"")
                s.write("10.elf", ELF_10)
                make(s)
                rc, out, err = s.run(program, 10, timeout=20)
                title = f"{name}, primetab.bin {what}"
                f.equal(rc, 5, f"{title}: exit code (stderr {err!r})")
                check_report(f, err, 5, "primetab.bin", title)
                f.equal(s.read("10.elf"), ELF_10, f"{title}: 10.elf untouched")


def test_entries_that_are_no_files(f):
    # FIFOs are refused at once (nothing waits for a writer), a link to a
    # device is refused like the device, each with error 5 naming the entry;
    # what was expanded before stays whole.
    cases = [
        ("12.alq", "a FIFO", lambda s, n: os.mkfifo(s.path(n))),
        ("12.elf", "a FIFO", lambda s, n: os.mkfifo(s.path(n))),
        ("12.log", "a FIFO", lambda s, n: os.mkfifo(s.path(n))),
        ("12.elf", "a symlink to /dev/full", lambda s, n: os.symlink("/dev/full", s.path(n))),
        ("12.log", "a symlink to /dev/zero", lambda s, n: os.symlink("/dev/zero", s.path(n))),
    ]
    for name, what, make in cases:
        with scratch_with_10() as s:
            if not name.endswith(".alq"):
                s.write("12.alq", b"")
            make(s, name)
            rc, out, err = s.run(SEQGROW, timeout=20)
            title = f"{name} {what}"
            f.equal(rc, 5, f"{title}: exit code (stderr {err!r})")
            check_report(f, err, 5, name, title)
            check_10_kept(f, s, title, seqstat=False)
    with harness.Scratch() as s:
        os.mkfifo(s.path("12.elf"))
        rc, out, err = s.run(harness.SEQPACK, 12, timeout=20)
        f.equal(rc, 5, f"seqpack, 12.elf a FIFO: exit code (stderr {err!r})")
        check_report(f, err, 5, "12.elf", "seqpack, 12.elf a FIFO")

    # A symbolic link in place of an output is replaced, never written
    # through: the file it points to stays as it was.
    with scratch_with_10() as s:
        outside = harness.Scratch(with_prime_table=False)
        with outside:
            for name in ("12.elf", "12.log"):
                outside.write(name, b"someone else's file")
                os.symlink(outside.path(name), s.path(name))
            s.write("12.alq", b"")
            rc, out, err = s.run(SEQGROW)
            f.equal((rc, err), (0, ""), "symlinks 12.elf and 12.log: exit code and stderr")
            for name in ("12.elf", "12.log"):
                f.equal(outside.read(name), b"someone else's file", f"symlink {name}: its target unchanged")
                f.check(not os.path.islink(s.path(name)) and s.read(name).endswith(b"\r\n"),
                        f"symlink {name}: replaced by the new file")


def main():
    f = harness.Failures()
    test_damaged_alq(f)
    test_faults_in_the_records(f)
    test_random_files(f)
    test_unusable_files(f)
    test_full_devices(f)
    test_directories_in_place_of_outputs(f)
    test_entries_that_are_no_files(f)
    test_inputs_that_cannot_be_opened(f)
    test_unreadable_input(f)
    test_prime_table(f)
    f.finish()


if __name__ == "__main__":
    main()
