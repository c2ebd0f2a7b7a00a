#!/usr/bin/env python3
"""Never lose work: what seqgrow and seqpack may replace.

Two everyday mistakes, end to end with GP-made sequences:

1. A user extends 564.elf far beyond 564.alq (a factoring driver), then runs
   seqgrow there. The regenerated 564.elf ends earlier: the long one must be
   found whole as 564.elf.bak, and a line on the screen says so.
2. A user regenerates sequences only up to 10^30, then runs seqpack. Every
   .alq is rebuilt from a short .elf: the records of the terms beyond must
   be kept (appended, so that the .alq comes out byte for byte as before),
   and seqgrow up to 10^40 must give the long .elf back byte for byte.

And the ordinary cases stay as they were: an .elf replaced by an equal or
longer one, an .elf that covers the whole old .alq, the same name in seqs/
and in the current directory, a first run without old files: no backup and
no message."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gp_oracle as g  # noqa: E402
import harness  # noqa: E402

SEQGROW, SEQPACK = harness.SEQGROW, harness.SEQPACK
GREETING = harness.PRIME_TABLE_GREETING
LONG_LIMIT = 10 ** 40
SHORT_LIMIT = 10 ** 30
# Start values in 1000 .. 2000: growers beyond 10^30, and sequences that end
# on their own below it (nothing to lose).
PACK_STARTS = [1064, 1210, 1248, 1488, 1578, 1848]
# 564's .alq is cut after this term for story 1.
CUT_AFTER = 150
# A sociable cycle of four with a stored factor in every fourth term: its
# records wrap the 12-bit index sixteen times before the index bound.
WRAPPING_START = 1264460
WRAPPING_CUTS = [4097, 6002]
WRONG = "   ***  Wrong factorization  --  nothing stored."


def read(s, name):
    """The bytes of a file, or None when it is not there."""
    return s.read(name) if s.exists(name) else None


def entries(s):
    return sorted(n for n in os.listdir(s.dir) if n not in ("primetab.bin", "seqstat.dat") and n != "seqs")


def last_factored(expected):
    lines = g.elf_complete_lines(expected)
    return lines[-1][0] if lines else None


def elf_kept_line(name, backup, index):
    return f"The old {name}.elf is kept as {backup}: its factorizations go on to index {index}."


def records_text(n):
    return f"{n} record" if n == 1 else f"{n} records"


def alq_appended_line(name, n):
    return f"   *** Kept from the old {name}.alq: {records_text(n)} for the terms after the last line."


def alq_backup_line(name, backup, n):
    return f"   *** The old {name}.alq is kept as {backup}: {records_text(n)} for terms the .elf does not hold."


def records_after(seq, index):
    """The number of records the difficult-factor rule gives the terms after
    `index`."""
    return sum(len(g.difficult_factors(f)) for f in seq.factors[index + 1:] if f is not None)


def run(f, s, program, *args, code=0, what=""):
    rc, out, err = s.run(program, *args, timeout=900)
    f.equal(rc, code, f"{what}: exit code of {os.path.basename(program)} {' '.join(map(str, args))} "
                      f"(stderr {err[:300]!r})")
    return out


def story_long_elf(f):
    """Story 1 and the ordinary cases of seqgrow."""
    full, = g.gp_sequences([(564, LONG_LIMIT, g.ALL_TERMS)])
    cut, regrown = g.gp_sequences([(564, g.DEFAULT_LIMIT, CUT_AFTER),
                                   (564, g.DEFAULT_LIMIT, len(full.terms) - 1)])
    long_alq, short_alq = g.alq_bytes(full), g.alq_bytes(full, upto=CUT_AFTER)
    driver = g.expected_seqgrow(full, long_alq, LONG_LIMIT)       # the week's work
    short = g.expected_seqgrow(cut, short_alq)                     # seqgrow of the cut .alq
    whole = g.expected_seqgrow(regrown, long_alq)                  # seqgrow of the whole .alq
    top = last_factored(driver)
    f.check(last_factored(short) < top <= last_factored(whole),
            f"set-up: 564 ends at {last_factored(short)} cut, {top} by the driver, {last_factored(whole)} whole")

    with harness.Scratch() as s:
        s.write("564.alq", short_alq)
        s.write("564.elf", driver.elf)
        out = run(f, s, SEQGROW, what="story 1")
        f.equal(out, GREETING + elf_kept_line("564", "564.elf.bak", top) + "\n" + short.summary + "\n",
                "story 1: the screen says where the old 564.elf is, before the summary line")
        f.equal(read(s, "564.elf.bak"), driver.elf, "story 1: the driver's 564.elf is whole under 564.elf.bak")
        f.equal(read(s, "564.elf"), short.elf, "story 1: 564.elf is the regenerated one")
        f.equal(entries(s), ["564.alq", "564.elf", "564.elf.bak", "564.log"], "story 1: files, no temporary")

        # Again: the .elf of the same length is replaced without a word.
        out = run(f, s, SEQGROW, 564, what="story 1 again")
        f.equal(out, GREETING + short.summary + "\n", "equal length: no message")
        f.equal(entries(s), ["564.alq", "564.elf", "564.elf.bak", "564.log"], "equal length: no second backup")

        # The mistake once more: the next free backup name, the first kept.
        s.write("564.elf", driver.elf)
        out = run(f, s, SEQGROW, what="story 1, second time")
        f.equal(out, GREETING + elf_kept_line("564", "564.elf.bak1", top) + "\n" + short.summary + "\n",
                "second time: 564.elf.bak1")
        f.equal(read(s, "564.elf.bak1"), driver.elf, "second time: 564.elf.bak1 holds the driver's file")
        f.equal(read(s, "564.elf.bak"), driver.elf, "second time: 564.elf.bak untouched")

        # A longer .elf replaces a shorter one without a word.
        s.write("564.alq", long_alq)
        out = run(f, s, SEQGROW, what="longer")
        f.equal(out, GREETING + whole.summary + "\n", "longer: no message")
        f.equal(read(s, "564.elf"), whole.elf, "longer: the new 564.elf")
        f.equal(entries(s), ["564.alq", "564.elf", "564.elf.bak", "564.elf.bak1", "564.log"], "longer: no backup")

    # The same name in seqs/ and in the current directory: seqgrow without
    # parameters expands seqs/564.alq first, then 564.alq; the second
    # replaces the file the run has just written, as designed. A first run
    # without old files and one over an old 564.elf that the first expansion
    # reaches both write no backup.
    for old in (None, driver.elf):
        with harness.Scratch() as s:
            s.write("seqs/564.alq", long_alq)
            s.write("564.alq", short_alq)
            if old is not None:
                s.write("564.elf", old)
            what = "same name in both places" + (", over an old 564.elf" if old else ", first run")
            out = run(f, s, SEQGROW, what=what)
            f.equal(out, GREETING + whole.summary + "\n" + short.summary + "\n", f"{what}: screen")
            f.equal(read(s, "564.elf"), short.elf, f"{what}: the second expansion's 564.elf")
            f.equal(entries(s), ["564.alq", "564.elf", "564.log"], f"{what}: no backup")


def story_index_bound(f):
    """The sequence of 6 runs to the index bound: 65536 term lines. A closing
    line of index 65536 holds no factorization; a factored line there does."""
    lines = [g.index_prefix(i) + "6 = 2 * 3" for i in range(g.INDEX_BOUND + 1)]
    elf = "".join(line + "\r\n" for line in lines).encode()
    cases = [
        ("the same file", elf, False),
        ("a closing line of index 65536 behind it", elf + b" 65536 . 6\r\n", False),
        ("a factored line of index 65536 behind it", elf + b" 65536 . 6 = 2 * 3\r\n", True),
        ("one line less", elf[:-len(lines[-1]) - 2], False),
    ]
    for what, old, kept in cases:
        with harness.Scratch() as s:
            s.write("6.alq", b"")
            s.write("6.elf", old)
            out = run(f, s, SEQGROW, 6, what=what)
            message = elf_kept_line("6", "6.elf.bak", 65536) + "\n" if kept else ""
            f.check(out.startswith(GREETING + message + "     6 65535 "), f"index bound, {what}: screen {out!r}")
            f.equal(read(s, "6.elf"), elf, f"index bound, {what}: 6.elf")
            f.equal(s.exists("6.elf.bak"), kept, f"index bound, {what}: backup")
            if kept:
                f.equal(read(s, "6.elf.bak"), old, f"index bound, {what}: the old file under 6.elf.bak")


def faults_keep_the_old_elf(f):
    """A sequence that stops on a fault: the old .elf is kept as well."""
    old = b" 0 .     12 = 2^2 * 3\r\n 1 .     16 = 2^4\r\n 2 .     15 = 3 * 5\r\n"
    with harness.Scratch() as s:
        # 257 does not divide 12: line 0 stays unfinished, exit 1.
        s.write("12.alq", bytes.fromhex("0100 0101"))
        s.write("12.elf", old)
        out = run(f, s, SEQGROW, code=1, what="non factor")
        f.equal(out, GREETING + "E R R O R:  Non factor read.\n" + elf_kept_line("12", "12.elf.bak", 2) + "\n",
                "non factor: screen")
        f.equal(read(s, "12.elf"), b" 0 .     12 = ", "non factor: 12.elf keeps what was written")
        f.equal(read(s, "12.elf.bak"), old, "non factor: the old 12.elf under 12.elf.bak")
    with harness.SmallDiskScratch() as s:
        # A failed write ends the run: the old .elf is left as it was.
        if not s.skip("a full disk under the old 12.elf"):
            s.write("12.alq", b"")
            s.write("12.elf", old)
            s.fill()
            run(f, s, SEQGROW, code=101, what="full disk")
            f.equal(read(s, "12.elf"), old, "full disk: the old 12.elf untouched")
            f.equal([n for n in entries(s) if ".tmp" in n or ".bak" in n], [], "full disk: no temporary, no backup")


def story_short_elf(f):
    """Story 2: seqgrow up to 10^30, then seqpack, then seqgrow up to 10^40."""
    seqs = g.gp_sequences([(n, LONG_LIMIT, g.ALL_TERMS) for n in PACK_STARTS])
    alq = {q.start: g.alq_bytes(q) for q in seqs}
    short = {q.start: g.expected_seqgrow(q, alq[q.start], SHORT_LIMIT) for q in seqs}
    long = {q.start: g.expected_seqgrow(q, alq[q.start], LONG_LIMIT) for q in seqs}
    lost = {n: records_after(q, last_factored(short[n])) for n, q in zip(PACK_STARTS, seqs)}
    f.check(sum(1 for n in lost.values() if n) >= 3 and sum(1 for n in lost.values() if not n) >= 2,
            f"set-up: records beyond 10^30 per start {lost}")
    with harness.Scratch() as s:
        for n in PACK_STARTS:
            s.write(f"{n}.alq", alq[n])
        out = run(f, s, SEQGROW, 1000, 2000, 1, 30, what="story 2, up to 10^30")
        f.equal(out, g.expected_screen([short[n] for n in PACK_STARTS], SHORT_LIMIT), "story 2, up to 10^30: screen")

        out = run(f, s, SEQPACK, what="story 2, seqpack")
        for n in PACK_STARTS:
            f.equal(read(s, f"{n}.alq"), alq[n], f"story 2: {n}.alq byte for byte as before")
            wanted = alq_appended_line(n, lost[n])
            f.equal(out.count(wanted), 1 if lost[n] else 0, f"story 2: '{wanted}' in the screen {out!r}")
        f.check("is kept as" not in out, f"story 2: no backup: {out!r}")
        f.equal(out.count("*** Kept from"), sum(1 for v in lost.values() if v), "story 2: one line per kept file")
        f.equal([e for e in entries(s) if ".bak" in e or ".tmp" in e], [], "story 2: no backup, no temporary")

        out = run(f, s, SEQGROW, 1000, 2000, 1, 40, what="story 2, up to 10^40")
        f.equal(out, g.expected_screen([long[n] for n in PACK_STARTS], LONG_LIMIT), "story 2, up to 10^40: screen")
        for n in PACK_STARTS:
            f.equal(read(s, f"{n}.elf"), long[n].elf, f"story 2: {n}.elf up to 10^40 byte for byte")

        # An .elf that covers the whole old .alq: nothing changes.
        out = run(f, s, SEQPACK, what="covering .elf")
        f.check("Kept from" not in out and "is kept as" not in out, f"covering .elf: no message: {out!r}")
        for n in PACK_STARTS:
            f.equal(read(s, f"{n}.alq"), alq[n], f"covering .elf: {n}.alq unchanged")

    # A refused line in the short .elf: the old .alq cannot be completed, so
    # it is kept whole under the first free backup name.
    q = seqs[PACK_STARTS.index(1488)]
    bad = next(i for i in range(10, len(q.terms)) if g.difficult_factors(q.factors[i]))
    f.check(bad < last_factored(short[1488]), "set-up: a term of 1488 with a stored factor below 10^30")
    broken = list(short[1488].elf_lines)
    head, _, _ = broken[bad].partition(" = ")
    factors = list(q.factors[bad])
    factors[0] = (factors[0][0], factors[0][1] + 1)
    broken[bad] = head + " = " + g.factor_text(factors)
    with harness.Scratch() as s:
        s.write("1488.alq", alq[1488])
        s.write("1488.alq.bak", b"someone's")
        s.write("1488.elf", "".join(line + "\r\n" for line in broken))
        # The refused line is left out of the new .alq: the run says so (65).
        out = run(f, s, SEQPACK, 1488, code=65, what="refused line")
        f.check("   *** 1488.elf: 1 line not stored." in out.split("\n"), f"refused line: the count line in {out!r}")
        n = len(g.difficult_factors(q.factors[bad])) + lost[1488]
        f.check(alq_backup_line(1488, "1488.alq.bak1", n) in out.split("\n"),
                f"refused line: the backup line in {out!r}")
        f.equal(read(s, "1488.alq.bak1"), alq[1488], "refused line: the old .alq whole under 1488.alq.bak1")
        f.equal(read(s, "1488.alq.bak"), b"someone's", "refused line: 1488.alq.bak untouched")
        if s.exists("1488.alq.bak1"):
            os.replace(s.path("1488.alq.bak1"), s.path("1488.alq"))
            run(f, s, SEQGROW, 1488, 1488, 1, 40, what="refused line, the backup put back")
            f.equal(read(s, "1488.elf"), long[1488].elf, "refused line: the backup regenerates the long .elf")


def story_wrapping_records(f):
    """Records kept behind an .elf cut at and beyond term 4096 (their 12-bit
    indexes have wrapped): the .alq comes out byte for byte as before, so
    seqgrow meets every record at its own term."""
    q = g.gp_sequence(WRAPPING_START)
    alq = g.alq_bytes(q)
    full = g.expected_seqgrow(q, alq)
    for cut in WRAPPING_CUTS:
        with harness.Scratch() as s:
            name = str(WRAPPING_START)
            s.write(name + ".alq", alq)
            s.write(name + ".elf", "".join(line + "\r\n" for line in full.elf_lines[:cut]))
            out = run(f, s, SEQPACK, name, what=f"cut at {cut}")
            f.equal(out, GREETING + f"\n{name} : {cut - 1}  \n" + alq_appended_line(name, records_after(q, cut - 1))
                    + "\n", f"cut at {cut}: screen")
            f.equal(read(s, name + ".alq"), alq, f"cut at {cut}: the .alq byte for byte as before")
            out = run(f, s, SEQGROW, name, what=f"cut at {cut}, regenerated")
            f.equal(out, GREETING + full.summary + "\n", f"cut at {cut}: summary")
            f.equal(read(s, name + ".elf"), full.elf, f"cut at {cut}: the whole .elf again")


def main():
    f = harness.Failures()
    story_long_elf(f)
    story_index_bound(f)
    faults_keep_the_old_elf(f)
    story_short_elf(f)
    story_wrapping_records(f)
    f.finish()


if __name__ == "__main__":
    main()
