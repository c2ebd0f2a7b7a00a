#!/usr/bin/env python3
"""seqgrow on damaged and unusable files: the documented exit codes and
messages, and the sequences expanded before keep their files and lines."""
import os
import random
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
from seqgrow_fixtures import alq_of, crlf, screen  # noqa: E402

SEQGROW = harness.SEQGROW
# The distinct primes a factor list holds: as many as a term below 2^1024 can have.
FACTOR_LIST_CAPACITY = 131

ELF_10 = crlf([" 0 .     10 = 2 * 5", " 1 .     8 = 2^3", " 2 .     7 = 7"])
SUMMARY_10 = "    10    2   0.85       1   0.90  7"


def scratch_with_10():
    """A directory whose first sequence, 10, expands cleanly before 12."""
    s = harness.Scratch()
    s.write("10.alq", b"")
    return s


def check_10_kept(f, s, out, what):
    f.check(out.startswith(screen(SUMMARY_10)), f"{what}: the summary of 10 comes first, got {out!r}")
    f.equal(s.read("10.elf"), ELF_10, f"{what}: 10.elf kept")
    f.equal(s.read("seqstat.dat"), crlf([SUMMARY_10]), f"{what}: seqstat.dat keeps the line of 10")


def check_failure(f, s, code, file_name, what, args=()):
    rc, out, err = s.run(SEQGROW, *args)
    f.equal(rc, code, f"{what}: exit code (stderr {err!r})")
    f.check(str(code) in err and file_name in err, f"{what}: stderr names error {code} and {file_name}, got {err!r}")
    check_10_kept(f, s, out, what)
    return out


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
    # Root may write anywhere: then the program runs as nobody, if it can.
    as_nobody = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
    if os.geteuid() == 0 and shutil.which("setpriv") is None:
        print("skipped: unwritable current directory (running as root without setpriv)")
        return
    with scratch_with_10() as s:
        os.chmod(s.dir, 0o555)
        try:
            if os.geteuid() == 0:
                rc, out, err = s.run(as_nobody[0], *as_nobody[1:], SEQGROW)
            else:
                rc, out, err = s.run(SEQGROW)
        finally:
            os.chmod(s.dir, 0o755)
        f.equal(rc, 5, f"unwritable current directory: exit code (stderr {err!r})")
        f.check("seqstat.dat" in err, f"unwritable current directory: stderr names seqstat.dat, got {err!r}")
        f.check(not s.exists("10.elf"), "unwritable current directory: nothing expanded")


def test_faults_in_the_records(f):
    with scratch_with_10() as s:
        # 257 does not divide 12.
        s.write("12.alq", alq_of([(0, 257)]))
        rc, out, err = s.run(SEQGROW)
        f.equal(rc, 1, "non factor: exit code")
        f.equal(out, screen(SUMMARY_10, "E R R O R:  Non factor read."), "non factor: screen")
        check_10_kept(f, s, out, "non factor")
        f.equal(s.read("12.elf"), b" 0 .     12 = ", "non factor: 12.elf keeps what was written")
        f.equal(s.read("12.log"), b"", "non factor: 12.log")
    with scratch_with_10() as s:
        s.write("12.alq", alq_of([(0, 257 + k) for k in range(FACTOR_LIST_CAPACITY + 1)]))
        rc, out, err = s.run(SEQGROW)
        f.equal(rc, 1, "more records for one term than a factor list holds: exit code")
        f.check("12.alq" in out and "term 0" in out and "E R R O R" in out,
                f"more records for one term than a factor list holds: a message naming the file and the term, got {out!r}")
        check_10_kept(f, s, out, "more records for one term than a factor list holds")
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


def main():
    f = harness.Failures()
    test_damaged_alq(f)
    test_unusable_files(f)
    test_faults_in_the_records(f)
    test_random_files(f)
    f.finish()


if __name__ == "__main__":
    main()
