#!/usr/bin/env python3
"""seqpack under faults: a missing .elf, directories in the place of the .elf
and of the .alq, .elf files that the search finds but that cannot be opened
(a dangling symlink, as a file removed between the search and the open; a
symlink loop; a symlink to a directory; a file without read permission), a
write that fails part-way, an unwritable directory, the screen on a full
device (at the end and in the middle of a conversion), an .elf cut in the
middle of a line, and two seqpack runs writing the same .alq at once.

A failure ends with the documented DOS error number and a message on
stderr ("Run-time error N: <file>: <reason>"). Nothing that existed before
is lost: an old .alq stays byte for byte, or (after a conversion that
finished) its records are all in the new one or in its backup; no
temporary file stays behind; an .alq is never a mixture of two runs."""
import os
import re
import resource
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gp_oracle as g  # noqa: E402
import harness  # noqa: E402

SEQPACK = harness.SEQPACK
GREETING = harness.PRIME_TABLE_GREETING
WRONG = "   ***  Wrong factorization  --  nothing stored."
OLD_ALQ = bytes(range(1, 41))  # stands for factors that cost days
ONE_RECORD_ELF = " 0 .     1018081 = 1009^2\r\n"
ONE_RECORD_ALQ = bytes.fromhex("0100 f103")
NOBODY = harness.NOBODY
# A GP-made sequence with hundreds of terms and records.
START, LIMIT = 276, 10 ** 50
RACE_ROUNDS = 30
# Lines of the .elf files of the race: long enough for the two conversions
# to overlap (every line stores 257, one record of four bytes).
RACE_LINES, RACE_SHORT_LINES = 30000, 18000
# Lines of the .elf whose .alq outgrows the file size limit of a write that
# fails part-way (RECORD_BYTES each, far beyond FILE_SIZE_LIMIT).
LONG_LINES, RECORD_BYTES, FILE_SIZE_LIMIT = 5000, 4, 4096


def files(s):
    return sorted(n for n in os.listdir(s.dir) if n != "primetab.bin")


def check_report(f, err, code, name, what):
    """The report: one line "Run-time error <code>: <file>: <reason>"."""
    first = err.splitlines()[0] if err else ""
    f.check(first.startswith(f"Run-time error {code}: ") and name in first,
            f"{what}: stderr 'Run-time error {code}: ...{name}...', got {err!r}")


def no_temporaries(f, s, what):
    f.equal([n for n in files(s) if ".tmp" in n], [], f"{what}: no temporary file left")


def kept_somewhere(f, s, name, old, what):
    """The old .alq's bytes are the .alq, or one of its backups."""
    found = [n for n in files(s) if n == name or n.startswith(name + ".bak")]
    f.check(any(s.read(n) == old for n in found),
            f"{what}: the old {name} is neither the .alq nor a backup (files {files(s)})")


def run_stdout_to(s, target, *args):
    with open(target, "wb") as out:
        proc = subprocess.run([SEQPACK, *map(str, args)], cwd=s.dir, stdout=out,
                              stderr=subprocess.PIPE, timeout=300)
    return proc.returncode, proc.stderr.decode("latin-1")


def run_with_file_size_limit(s, limit, *args):
    """Runs seqpack with writes beyond `limit` bytes refused by the system
    (EFBIG, as a full disk refuses them with ENOSPC)."""
    def limit_writes():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    proc = subprocess.run([SEQPACK, *args], cwd=s.dir, capture_output=True,
                          timeout=120, preexec_fn=limit_writes)
    return proc.returncode, proc.stdout.decode("latin-1"), proc.stderr.decode("latin-1")


def repeated_elf(lines):
    """Every line stores 257: four bytes of records per line."""
    return "".join(f" {i} .{' ' * max(1, 6 - len(str(i)))}66049 = 257^2\r\n" for i in range(lines)).encode()


def repeated_alq(lines):
    return b"".join((((i & 0xFFF) << 4) | 1).to_bytes(2, "little") + (257).to_bytes(2, "little") for i in range(lines))


def test_missing_and_directory_inputs(f):
    # A missing .elf named on the command line: error 2 before anything is
    # created; the old .alq stays.
    with harness.Scratch() as s:
        s.write("564.alq", OLD_ALQ)
        s.write("564.ELF", ONE_RECORD_ELF)  # only a search would find it
        code, out, err = s.run(SEQPACK, "564")
        f.equal(code, 2, "missing .elf: exit code")
        f.check("564.elf" in err and "2" in err, f"missing .elf: stderr names the file: {err!r}")
        f.equal(out, GREETING + "\n564 : \n", "missing .elf: screen")
        f.equal(s.read("564.alq"), OLD_ALQ, "missing .elf: old .alq untouched")
        f.equal(files(s), ["564.ELF", "564.alq"], "missing .elf: nothing created")

    # A directory named like an .elf: error 5, nothing created.
    with harness.Scratch() as s:
        os.mkdir(s.path("7.elf"))
        code, out, err = s.run(SEQPACK, "7")
        f.equal(code, 5, "directory 7.elf: exit code")
        f.check("7.elf" in err, f"directory 7.elf: stderr names it: {err!r}")
        f.equal(files(s), ["7.elf"], "directory 7.elf: nothing created")

    # The same found by the search, after a file that converts: the earlier
    # file keeps its new .alq, then the run stops with 5.
    with harness.Scratch() as s:
        s.write("7.elf", ONE_RECORD_ELF)
        os.mkdir(s.path("9.elf"))
        s.write("9.alq", OLD_ALQ)
        code, out, err = s.run(SEQPACK)
        f.equal(code, 5, "directory found by the search: exit code")
        f.equal(out, GREETING + "\n7 : 0  \n9 : \n", "directory found by the search: screen")
        f.equal(s.read("7.alq"), ONE_RECORD_ALQ, "directory found by the search: earlier .alq written")
        f.equal(s.read("9.alq"), OLD_ALQ, "directory found by the search: its old .alq untouched")
        f.equal(files(s), ["7.alq", "7.elf", "9.alq", "9.elf"], "directory found by the search: no temporary")

def test_inputs_that_cannot_be_opened(f):
    """The search finds 9.elf after 7.elf; opening it fails."""
    cases = [
        ("dangling symlink (file removed after the search)", lambda s: os.symlink("gone.elf", s.path("9.elf")), 2),
        ("symlink loop", lambda s: os.symlink("9.elf", s.path("9.elf")), 3),
        ("symlink to a directory", lambda s: (os.mkdir(s.path("x")), os.symlink("x", s.path("9.elf"))), 5),
    ]
    for what, make, code in cases:
        for args in ((), (9,), (1, 10)):
            with harness.Scratch() as s:
                s.write("7.elf", ONE_RECORD_ELF)
                s.write("9.alq", OLD_ALQ)
                make(s)
                rc, out, err = s.run(SEQPACK, *args)
                title = f"9.elf a {what}, parameters {args}"
                f.equal(rc, code, f"{title}: exit code (stderr {err!r})")
                check_report(f, err, code, "9.elf", title)
                f.equal(s.read("9.alq"), OLD_ALQ, f"{title}: old 9.alq untouched")
                if args != (9,):
                    f.equal(s.read("7.alq"), ONE_RECORD_ALQ, f"{title}: 7.alq written before")
                no_temporaries(f, s, title)


def test_unreadable_elf(f):
    run_as = harness.unprivileged_prefix(SEQPACK)
    if run_as is None:
        print("skipped: unreadable .elf (root without setpriv)")
        return
    with harness.Scratch() as s:
        s.write("564.elf", ONE_RECORD_ELF)
        s.write("564.alq", OLD_ALQ)
        os.chmod(s.path("564.elf"), 0)
        if run_as:
            for name in [".", *os.listdir(s.dir)]:
                os.chown(s.path(name), NOBODY, NOBODY)
        proc = subprocess.run([*run_as, SEQPACK, "564"], cwd=s.dir, capture_output=True, timeout=60)
        err = proc.stderr.decode("latin-1")
        f.equal(proc.returncode, 5, f"unreadable 564.elf: exit code (stderr {err!r})")
        check_report(f, err, 5, "564.elf", "unreadable 564.elf")
        f.equal(s.read("564.alq"), OLD_ALQ, "unreadable 564.elf: old 564.alq untouched")
        no_temporaries(f, s, "unreadable 564.elf")


def test_failing_writes(f):
    # A write that fails part-way (the records of 5000 lines are 20000
    # bytes; the system refuses everything past 4096): error 101, the old
    # .alq byte for byte as it was, and the temporary removed.
    with harness.Scratch() as s:
        s.write("564.elf", repeated_elf(LONG_LINES))
        s.write("564.alq", OLD_ALQ)
        code, out, err = run_with_file_size_limit(s, FILE_SIZE_LIMIT, "564")
        f.equal(code, 101, f"write failing part-way: exit code ({err!r})")
        f.check("564.alq" in err, f"write failing part-way: stderr names the file: {err!r}")
        f.equal(s.read("564.alq"), OLD_ALQ, "write failing part-way: old .alq untouched")
        f.equal(files(s), ["564.alq", "564.elf"], "write failing part-way: no temporary left")
        # Without the limit the same conversion succeeds.
        code, out, err = s.run(SEQPACK, "564")
        f.equal((code, out), (0, GREETING + f"\n564 : {LONG_LINES - 1}  \n"), "without the limit: converted")
        f.equal(len(s.read("564.alq")), LONG_LINES * RECORD_BYTES, "without the limit: all records")

    # The same without an old .alq, where the new one is created in place:
    # the part written is removed again.
    with harness.Scratch() as s:
        s.write("564.elf", repeated_elf(LONG_LINES))
        code, out, err = run_with_file_size_limit(s, FILE_SIZE_LIMIT, "564")
        f.equal(code, 101, f"new .alq failing part-way: exit code ({err!r})")
        f.check("564.alq" in err, f"new .alq failing part-way: stderr names the file: {err!r}")
        f.equal(files(s), ["564.elf"], "new .alq failing part-way: nothing left")

    # The .alq name taken by a directory: the rename fails with 5 and the
    # finished temporary is removed.
    with harness.Scratch() as s:
        s.write("564.elf", ONE_RECORD_ELF)
        os.mkdir(s.path("564.alq"))
        code, out, err = s.run(SEQPACK, "564")
        f.equal(code, 5, f"directory in place of the .alq: exit code ({err!r})")
        f.equal(files(s), ["564.alq", "564.elf"], "directory in place of the .alq: no temporary left")
        f.check(os.path.isdir(s.path("564.alq")), "directory in place of the .alq: still there")


def test_unwritable_directory(f):
    # The temporary cannot be created, error 5, the old .alq untouched.
    # Permission bits do not stop the superuser, so as root the program runs
    # as "nobody" in a directory given to it.
    run_as = harness.unprivileged_prefix(SEQPACK)
    if run_as is None:
        print("skipped: unwritable directory (root without setpriv)")
        return
    with harness.Scratch() as s:
        s.write("564.elf", ONE_RECORD_ELF)
        s.write("564.alq", OLD_ALQ)
        if run_as:
            for name in [".", *os.listdir(s.dir)]:
                os.chown(s.path(name), NOBODY, NOBODY)
        os.chmod(s.dir, 0o555)
        try:
            proc = subprocess.run([*run_as, SEQPACK, "564"], cwd=s.dir, capture_output=True, timeout=60)
        finally:
            os.chmod(s.dir, 0o755)
        err = proc.stderr.decode("latin-1")
        f.equal(proc.returncode, 5, f"unwritable directory: exit code ({err!r})")
        f.check("564.alq" in err, f"unwritable directory: stderr names the file: {err!r}")
        f.equal(s.read("564.alq"), OLD_ALQ, "unwritable directory: old .alq untouched")
        f.equal(files(s), ["564.alq", "564.elf"], "unwritable directory: nothing created")


def test_screen_on_full_device(f):
    # A small conversion: the screen fails when it is flushed at the end.
    # The .alq is whole, either the old one or the new one.
    with harness.Scratch() as s:
        s.write("564.elf", ONE_RECORD_ELF)
        s.write("564.alq", OLD_ALQ)
        rc, err = run_stdout_to(s, "/dev/full", 564)
        f.equal(rc, 101, f"screen on /dev/full at the end: exit code (stderr {err!r})")
        check_report(f, err, 101, "standard output", "screen on /dev/full at the end")
        f.check(s.read("564.alq") in (OLD_ALQ, ONE_RECORD_ALQ),
                f"screen on /dev/full at the end: 564.alq whole, got {s.read('564.alq').hex()}")
        no_temporaries(f, s, "screen on /dev/full at the end")
    # Thousands of refused lines: their messages outgrow the screen's buffer,
    # so the screen fails in the middle of the conversion. The old .alq
    # stays as it was.
    with harness.Scratch() as s:
        s.write("564.elf", ONE_RECORD_ELF + "".join(f" {i} .     12 = 2 * 5\r\n" for i in range(1, 4000)))
        s.write("564.alq", OLD_ALQ)
        rc, err = run_stdout_to(s, "/dev/full", 564)
        f.equal(rc, 101, f"screen on /dev/full mid-conversion: exit code (stderr {err!r})")
        check_report(f, err, 101, "standard output", "screen on /dev/full mid-conversion")
        f.equal(s.read("564.alq"), OLD_ALQ, "screen on /dev/full mid-conversion: old 564.alq untouched")
        no_temporaries(f, s, "screen on /dev/full mid-conversion")


def test_elf_cut_inside_a_line(f, seq, elf):
    """An .elf cut in the middle of a line (a copy that broke off): the lines
    before the cut are stored, and an old .alq loses nothing. The cut line
    stores nothing; it is refused with its message unless it reads as the
    unfinished last line of a download (only index and term, or factors
    that divide the term and leave a cofactor above 1)."""
    lines = elf.split(b"\r\n")
    starts = [0]
    for line in lines[:-1]:
        starts.append(starts[-1] + len(line) + 2)
    # Lines with records, cut inside the term, inside a factor and right
    # behind a '^'.
    with_records = [i for i, q in enumerate(seq.factors[:len(lines) - 2]) if q and g.difficult_factors(q)]
    picks = [with_records[1], with_records[len(with_records) // 2], with_records[-1]]
    full = g.alq_bytes(seq)
    for i in picks:
        line = lines[i]
        eq = line.index(b" = ")
        for where, cut in (("in the term", eq - 2), ("in a factor", len(line) - 3),
                           ("behind a '^'", line.rindex(b"^") + 1 if b"^" in line else len(line) - 1)):
            data = elf[:starts[i] + cut]
            for old in (None, full):
                with harness.Scratch() as s:
                    s.write("276.elf", data)
                    if old is not None:
                        s.write("276.alq", old)
                    rc, out, err = s.run(SEQPACK, 276)
                    title = f"276.elf cut {where} of line {i}{' over the old .alq' if old else ''}"
                    f.equal((rc, err), (0, ""), f"{title}: exit code and stderr")
                    refused = 0 if reads_as_unfinished(elf[starts[i]:starts[i] + cut]) else 1
                    f.equal(out.count(WRONG), refused, f"{title}: the cut line's message, screen {out[-300:]!r}")
                    if old is None:
                        f.equal(s.read("276.alq"), g.alq_bytes(seq, i - 1), f"{title}: the records of lines 0 .. {i - 1}")
                    else:
                        kept_somewhere(f, s, "276.alq", old, title)
                    no_temporaries(f, s, title)


def reads_as_unfinished(line):
    """Whether a cut line is only index and term, or lists factors whose
    product divides the term and leaves a cofactor above 1."""
    runs = re.findall(rb"\d+|\^", line)
    numbers, exponents, after_caret = [], [], False
    for run in runs:
        if run == b"^":
            after_caret = True
            continue
        if after_caret and len(numbers) > 2:
            exponents[-1] = int(run)
        else:
            numbers.append(int(run))
            exponents.append(1)
        after_caret = False
    if after_caret and len(numbers) > 2:
        exponents[-1] = 0
    if len(numbers) < 3:
        return True
    product = 1
    for p, e in zip(numbers[2:], exponents[2:]):
        product *= p ** e
    term = numbers[1]
    return product != 0 and term % product == 0 and term // product > 1


def test_two_runs_at_once(f, full_elf, short_elf, full_alq, short_alq):
    """Two seqpack runs on the same name at once. The first reads the long
    .elf; the second is started after the .elf has been replaced by a
    shorter one (renamed into place, as an editor saves), so each run may
    see either. The .alq at the end is one whole result, never a mixture,
    and no temporary stays."""
    allowed = {full_alq: "the long .elf's", short_alq: "the short .elf's"}
    with harness.Scratch() as s:
        for round_ in range(RACE_ROUNDS):
            s.write("276.elf", full_elf)
            s.write("276.alq", short_alq)
            s.write("next.elf", short_elf if round_ % 2 == 0 else full_elf)
            procs = [subprocess.Popen([SEQPACK, "276"], cwd=s.dir, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE)]
            os.replace(s.path("next.elf"), s.path("276.elf"))
            procs.append(subprocess.Popen([SEQPACK, "276"], cwd=s.dir, stdout=subprocess.PIPE,
                                          stderr=subprocess.PIPE))
            results = [(p.wait(timeout=300), p.stderr.read().decode("latin-1")) for p in procs]
            for p in procs:
                p.stdout.close()
                p.stderr.close()
            title = f"two runs at once, round {round_}"
            f.equal(results, [(0, ""), (0, "")], f"{title}: exit codes and stderr")
            got = s.read("276.alq")
            f.check(got in allowed, f"{title}: 276.alq is no whole result ({len(got)} bytes)")
            for n in files(s):
                if ".bak" in n:
                    f.check(s.read(n) in allowed, f"{title}: backup {n} is no whole .alq")
                    os.remove(s.path(n))
            no_temporaries(f, s, title)


def main():
    f = harness.Failures()
    test_missing_and_directory_inputs(f)
    test_inputs_that_cannot_be_opened(f)
    test_unreadable_elf(f)
    test_failing_writes(f)
    test_unwritable_directory(f)
    test_screen_on_full_device(f)
    seq = g.gp_sequence(START, LIMIT)
    full = g.expected_seqgrow(seq, g.alq_bytes(seq), LIMIT)
    test_elf_cut_inside_a_line(f, seq, full.elf)
    test_two_runs_at_once(f, repeated_elf(RACE_LINES), repeated_elf(RACE_SHORT_LINES),
                          repeated_alq(RACE_LINES), repeated_alq(RACE_SHORT_LINES))
    f.finish()


if __name__ == "__main__":
    main()
