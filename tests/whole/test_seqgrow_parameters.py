#!/usr/bin/env python3
"""seqgrow's command line: every parameter form, the search of .alq files in
the current directory and seqs/, and their messages."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
from seqgrow_fixtures import GREETING, crlf, screen  # noqa: E402

SEQGROW = harness.SEQGROW

HELP = [
    "",
    "",
    "SEQGROW: a utility for regenerating Aliquot Sequences.",
    'Expands files in .ALQ format (containing "difficult factors") into',
    "a text file. The text file corresponding to a given .ALQ file has the",
    "same name but extension .ELF. This version also produces a .LOG file",
    "containing a line for each term of the sequence with the index and",
    "the (base 10) logarithm. A summary is placed in file SEQSTAT.DAT.",
    "",
    "Examples:",
    "",
    "   SEQGROW             All sequences in current directory and subdirectory SEQS",
    "",
    "   SEQGROW ?           This text",
    "",
    "   SEQGROW 564         A single sequence",
    "",
    "   SEQGROW 1000 2000   All sequences in an interval as far as possible from",
    "                       their .ALQ files",
    "",
    "   SEQGROW 1000 2000 7 59",
    "                       All sequences in an interval up to (in this example):",
    "                       7 * 10^59",
]

LIMIT_MESSAGE = "Sequences expanded to a maximum value of:"
SUMMARY_10 = "    10    2   0.85       1   0.90  7"


def summary_of_prime(p):
    """The summary line of a prime start value p below 10^6 (ends at once)."""
    import math
    return f"{p:>6}    0 {math.log10(p):6.2f}  {'':13}  {p}"


def run(f, scratch, args, what, code=0):
    rc, out, err = scratch.run(SEQGROW, *args)
    f.equal(rc, code, f"{what}: exit code (stderr {err!r})")
    return out


def seqstat(scratch):
    return scratch.read("seqstat.dat")


def no_seqstat(f, scratch, what):
    """The help, a usage error and a sequence not found leave seqstat.dat
    alone: here, where there was none, none is created."""
    f.check(not scratch.exists("seqstat.dat"), f"{what}: seqstat.dat left alone")


def test_help_and_counts(f):
    for args in (["?"], ["?x"]):
        with harness.Scratch() as s:
            s.write("10.alq", b"")
            f.equal(run(f, s, args, f"{args}"), screen(*HELP), f"{args}: the 23 help lines")
            no_seqstat(f, s, f"{args}")
            f.check(not s.exists("10.elf"), f"{args}: nothing expanded")
    with harness.Scratch() as s:
        s.write("10.alq", b"")
        for args in ([1, 2, 3], [1, 20, 1, 6, 9]):
            f.equal(run(f, s, args, f"{len(args)} parameters", code=64),
                    screen("Illegal number of parameters. Program stopped."), f"{len(args)} parameters: message")
            no_seqstat(f, s, f"{len(args)} parameters")
        f.check(not s.exists("10.elf"), "three or five parameters: nothing expanded")
    with harness.Scratch() as s:
        f.equal(run(f, s, [], "no parameters, no files"), GREETING, "no parameters, no files: screen")
        f.equal(seqstat(s), b"", "no parameters, no files: seqstat.dat exists and is empty")


def test_expand_one(f):
    with harness.Scratch() as s:
        s.write("10.alq", b"")
        f.equal(run(f, s, [564], "name not found", code=66), screen("Sequence not found"), "name not found: message")
        no_seqstat(f, s, "name not found")
    with harness.Scratch() as s:
        # The current directory first; the files take the name as found.
        s.write("10.ALQ", b"")
        s.write("seqs/10.alq", b"\x01\x00")  # would fail: a head word without its limb
        f.equal(run(f, s, [10], "10 in both places"), screen(SUMMARY_10), "10 in both places: screen")
        f.check(s.exists("10.elf") and s.exists("10.log"), "10.ALQ gives 10.elf and 10.log")
        f.equal(seqstat(s), crlf([SUMMARY_10]), "10 in both places: seqstat.dat")
    with harness.Scratch() as s:
        s.write("seqs/10.alq", b"")
        f.equal(run(f, s, [10], "10 in seqs/"), screen(SUMMARY_10), "10 in seqs/: screen")
        f.check(s.exists("10.elf") and not s.exists("seqs/10.elf"), "10 in seqs/: the .elf in the current directory")
    with harness.Scratch() as s:
        s.write("seqs/7.alq", b"")
        f.equal(run(f, s, ["seqs/7"], "a name with its directory"), screen(summary_of_prime(7)),
                "seqs/7: expanded from seqs/")
        f.check(s.exists("7.elf"), "seqs/7: 7.elf in the current directory")


def test_interval(f):
    with harness.Scratch() as s:
        s.write("10.alq", b"")
        for args in (["12x", 20], [10, "12x"], ["", 20], ["$", 20], ["$123456789", 20], ["-2147483648", 20]):
            f.equal(run(f, s, args, f"bounds {args}", code=64), screen("Illegal parameter"), f"bounds {args}: message")
            no_seqstat(f, s, f"bounds {args}")
        f.check(not s.exists("10.elf"), "bad bounds: nothing expanded")
    with harness.Scratch() as s:
        # Current directory first, then seqs/; natural order; a file in both
        # places is expanded twice; a name that is no number is skipped with
        # a line, whatever the interval.
        for name in ("13.alq", "7.alq", "0011.alq", "abc.alq", "seqs/5.alq", "seqs/7.ALQ", "seqs/23.alq", "17.txt"):
            s.write(name, b"")
        summaries = [summary_of_prime(7), summary_of_prime(11), summary_of_prime(13),
                     summary_of_prime(5), summary_of_prime(7)]
        skipped = "Sequence abc skipped: its name is no start value."
        expected = screen(*summaries[:3], skipped, *summaries[3:])
        for args in ([-5, 13], [13, -5], ["$FFFFFFFB", " +13"], ["-$5", "$D"]):
            f.equal(run(f, s, args, f"interval {args}"), expected, f"interval {args}: sequences and order")
        f.equal(seqstat(s), crlf(summaries), "interval: seqstat.dat")
        f.check(s.exists("0011.elf") and not s.exists("11.elf"), "0011.alq: expanded under its own name")
        f.check(not s.exists("abc.elf") and not s.exists("23.elf"), "interval: nothing outside it expanded")


def test_expand_all(f):
    with harness.Scratch() as s:
        for name in ("13.alq", "7.alq", "seqs/11.alq", "seqs/5.alq", "seqs/7.alq"):
            s.write(name, b"")
        expected = screen(summary_of_prime(5), summary_of_prime(7), summary_of_prime(11),
                          summary_of_prime(7), summary_of_prime(13))
        f.equal(run(f, s, [], "all"), expected, "all: seqs/ first, then the current directory, natural order")


def test_limit_mode(f):
    with harness.Scratch() as s:
        s.write("10.alq", b"")
        f.equal(run(f, s, [1, 20, 7, 59], "limit 7 * 10^59"),
                screen(LIMIT_MESSAGE, "   7" + "0" * 59, SUMMARY_10), "limit 7 * 10^59: screen")
        os.remove(s.path("seqstat.dat"))
        f.equal(run(f, s, ["x", 20, 7, 59], "limit with a bad bound", code=64),
                screen(LIMIT_MESSAGE, "   7" + "0" * 59, "Illegal parameter"), "limit with a bad bound: screen")
        no_seqstat(f, s, "limit with a bad bound")
        for mantissa, exponent in (("7x", 59), ("", 59), (7, ""), (7, "5 9"), ("-7", 59), (7, "+59")):
            f.equal(run(f, s, [1, 20, mantissa, exponent], f"limit {mantissa!r} {exponent!r}", code=64),
                    screen("Illegal parameter"), f"limit {mantissa!r} {exponent!r}: message, no limit lines")
            no_seqstat(f, s, f"limit {mantissa!r} {exponent!r}")
        f.check(s.exists("10.elf"), "limit 7 * 10^59: 10 expanded")
    with harness.Scratch() as s:
        # Beyond 2^1024 (the largest term a slot holds) the limit is 2^1024,
        # however large the exponent.
        two_1024 = str(1 << 1024)
        for mantissa, exponent in ((1, 309), (2, 308), ("9" * 309, 0), (1, "9" * 40)):
            f.equal(run(f, s, [1, 20, mantissa, exponent], f"limit {mantissa} {exponent}"),
                    screen(LIMIT_MESSAGE, "   " + two_1024), f"limit {str(mantissa)[:10]} {str(exponent)[:10]}: 2^1024")
        f.equal(run(f, s, [1, 20, "0001", 308], "limit 10^308"),
                screen(LIMIT_MESSAGE, "   1" + "0" * 308), "limit 10^308 stays below 2^1024")
        f.equal(run(f, s, [1, 20, 3, 144], "limit 3 * 10^144"),
                screen(LIMIT_MESSAGE, "   3" + "0" * 144), "limit 3 * 10^144 as given")


def main():
    f = harness.Failures()
    test_help_and_counts(f)
    test_expand_one(f)
    test_interval(f)
    test_expand_all(f)
    test_limit_mode(f)
    f.finish()


if __name__ == "__main__":
    main()
