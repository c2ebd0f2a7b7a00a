#!/usr/bin/env python3
"""Extended .alq records (stored factors of 16 to 32 limbs) end to end.

Two start values are built from large primes: 6 * p * q with p of 16 limbs
(the smallest extended record) and 2 * p * q with p of 26 limbs. Neither can be factored without its stored factor. seqgrow
expands them from hand-built .alq files, and the .elf must hold what PARI/GP
computes: the start value, its factorization and its successor, which lies
beyond the default limit (a stored factor of 16 limbs or more belongs to a
term above 2^480; limit mode cannot name such a start value, its interval
bounds are 32-bit numbers). seqpack, given the .elf that seqgrow wrote, must
write the same .alq bytes again. Damaged extended records end the run with
exit 1 (a limb count out of range) or 100 (a record cut off by the end of
the file); the message names the file and the term, and what was written
before stays."""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
from seqgrow_fixtures import crlf, words_to_bytes  # noqa: E402

SEQGROW = harness.SEQGROW
SEQPACK = harness.SEQPACK

# The double nearest to 1e144, taken as the integer it represents exactly.
DEFAULT_LIMIT = 5770611636116085 << 426
# The primes of the prime table are those below this.
TABLE_BOUND = 65536
LIMB_BITS = 16
LIMB_MASK = 0xFFFF
INDEX_SHIFT = 4
INDEX_MASK = 0xFFF
EXTENDED_MIN_LIMBS, EXTENDED_MAX_LIMBS = 16, 32
SHORT_TAL_BITS = 1024

# (p, q, small): the start value small * p * q, p the stored factor.
SIXTEEN = ("nextprime(2^240)", "nextprime(2^250)", 6)
# The largest count, 32, needs a start value of some 300 digits, too long for
# a file name (255 bytes); 26 limbs go with a name of 248 digits.
TWENTY_SIX = ("nextprime(2^400)", "nextprime(2^420)", 2)

ELF_10 = crlf([" 0 .     10 = 2 * 5", " 1 .     8 = 2^3", " 2 .     7 = 7"])
SUMMARY_10 = "    10    2   0.85       1   0.90  7"


def gp(script):
    """The lines GP prints for a script."""
    if shutil.which("gp") is None:
        raise SystemExit("PARI/GP is needed: no 'gp' on the PATH")
    proc = subprocess.run(["gp", "-q", "-f", "--default", "colors=no"], input=script + "\nquit;\n",
                          capture_output=True, text=True, timeout=600)
    errors = [line for line in proc.stderr.splitlines() if line.strip() and "stack size" not in line]
    if proc.returncode != 0 or errors:
        raise SystemExit(f"gp failed: {proc.stderr[:2000]}")
    return proc.stdout.split()


class Sequence:
    """A start value small * p * q and what GP says of it: its factorization,
    its successor, and whether the unguided way (trial division by the prime
    table, then a single prime) could factor it without the stored p."""

    def __init__(self, primes):
        p_expr, q_expr, small = primes
        out = gp(f"""
p = {p_expr}; q = {q_expr}; addprimes([p, q]); n = {small} * p * q; f = factor(n);
print(p); print(q); print(isprime(p) && isprime(q)); print(n); print(sigma(f) - n);
print(#f~); for(i = 1, #f~, print(f[i, 1]); print(f[i, 2]));
g = factor(n, {TABLE_BOUND}); rest = 1; for(i = 1, #g~, if(g[i, 1] > {TABLE_BOUND}, rest *= g[i, 1]^g[i, 2]));
print(rest == 1 || ispseudoprime(rest))""")
        self.p, self.q = int(out[0]), int(out[1])
        self.primes = out[2] == "1"
        self.start, self.successor = int(out[3]), int(out[4])
        count = int(out[5])
        self.factors = [(int(out[6 + 2 * i]), int(out[7 + 2 * i])) for i in range(count)]
        self.unguided = out[6 + 2 * count] == "1"
        self.name = str(self.start)


def index_prefix(index):
    digits = str(index)
    return " " + digits + " ." + " " * (6 - len(digits))


def factor_text(factors):
    return " * ".join(str(p) if e == 1 else f"{p}^{e}" for p, e in factors)


def limbs_of(value):
    limbs = []
    while value:
        limbs.append(value & LIMB_MASK)
        value >>= LIMB_BITS
    return limbs


def extended_record(index, factor):
    limbs = limbs_of(factor)
    assert EXTENDED_MIN_LIMBS <= len(limbs) <= EXTENDED_MAX_LIMBS
    return [(index & INDEX_MASK) << INDEX_SHIFT, len(limbs)] + limbs


def expected_elf(seq):
    """Line 0 with the factorization, then the successor at the limit."""
    return crlf([index_prefix(0) + seq.name + " = " + factor_text(seq.factors), index_prefix(1) + str(seq.successor)])


def test_expansion(f, seqs):
    for seq in seqs:
        words = extended_record(0, seq.p)
        alq = words_to_bytes(words)
        with harness.Scratch() as s:
            s.write(seq.name + ".alq", alq)
            rc, out, err = s.run(SEQGROW, seq.name)
            f.equal(rc, 0, f"{words[1]} limbs: exit code (stderr {err!r})")
            f.equal(s.read(seq.name + ".elf"), expected_elf(seq), f"{words[1]} limbs: .elf against GP")
            log = s.read(seq.name + ".log").decode("ascii").split("\r\n")
            f.equal([line.split("\t")[0].strip() for line in log], ["0", "1", ""], f"{words[1]} limbs: .log")
            # The .elf back to an .alq: the same bytes.
            os.remove(s.path(seq.name + ".alq"))
            rc, out, err = s.run(SEQPACK, seq.name)
            f.equal(rc, 0, f"{words[1]} limbs: seqpack exit code (screen {out!r}, stderr {err!r})")
            f.equal(s.read(seq.name + ".alq"), alq, f"{words[1]} limbs: seqpack writes the extended record again")
        # Without the record the start value cannot be factored.
        with harness.Scratch() as s:
            s.write(seq.name + ".alq", b"")
            s.run(SEQGROW, seq.name)
            f.equal(s.read(seq.name + ".elf"), crlf([index_prefix(0) + seq.name + " = "]),
                    f"{words[1]} limbs: term 0 needs its stored factor")


def damaged_cases(head):
    """(what, the words from a damaged record's head word on, exit code)."""
    return [
        ("count 0", [head, 0, 0x0101], 1),
        ("count 1", [head, 1, 0x0101], 1),
        ("count 15", [head, 15] + [0x0101] * 15, 1),
        ("count 33", [head, 33] + [0x0101] * 33, 1),
        ("count 64", [head, 64] + [0x0101] * 64, 1),
        ("count 65535", [head, 0xFFFF, 0x0101], 1),
        ("a bad count as the last word", [head, 40], 1),
        ("cut off after the head word", [head], 100),
        ("cut off after the count", [head, 16], 100),
        ("cut off inside the limbs", [head, 16] + [0x0101] * 15, 100),
    ]


def check_damaged_run(f, what, rc, err, code, name, term, count):
    f.equal(rc, code, f"{what}: exit code (stderr {err!r})")
    if code == 1:
        f.check(f"{name}.alq: damaged record at term {term}: limb count {count} (16 to 32 allowed)" in err,
                f"{what}: the message names the file, the term and the count, got {err!r}")
    else:
        f.check(err.startswith("Run-time error 100: ") and name + ".alq" in err,
                f"{what}: a read error naming the file, got {err!r}")


def test_damaged_records(f):
    """A damaged record for term 3 of 276, whose first terms have no stored
    factors; 10 is expanded first and keeps its files."""
    with harness.Scratch() as s:
        s.write("276.alq", b"")
        s.run(SEQGROW, 276)
        clean = s.read("276.elf").split(b"\r\n")
    f.check(len(clean) > 4, "set-up: 276 runs on past term 3")
    head3 = (3 & INDEX_MASK) << INDEX_SHIFT
    begun3 = b"\r\n".join(clean[:3]) + b"\r\n" + clean[3].split(b" = ")[0] + b" = "
    for what, words, code in damaged_cases(head3):
        what = "276, " + what
        with harness.Scratch() as s:
            s.write("10.alq", b"")
            s.write("276.alq", words_to_bytes(words))
            rc, out, err = s.run(SEQGROW)
            check_damaged_run(f, what, rc, err, code, "276", 3, words[1] if len(words) > 1 else None)
            if len(words) == 1:
                # The reader's look-ahead fails when the file is opened.
                f.check(not s.exists("276.elf"), f"{what}: no .elf")
            else:
                f.equal(s.read("276.elf"), begun3, f"{what}: lines 0 to 2 kept, line 3 begun")
                f.equal(s.read("276.log").count(b"\r\n"), 4, f"{what}: .log lines 0 to 3")
            f.equal(s.read("10.elf"), ELF_10, f"{what}: 10.elf kept")
            f.equal(s.read("seqstat.dat"), crlf([SUMMARY_10]), f"{what}: seqstat.dat keeps 10")


def test_damaged_behind_a_sound_record(f, seq):
    """A damaged record of term 0 behind its sound extended record."""
    sound = extended_record(0, seq.p)
    for what, words, code in damaged_cases(0):
        if len(words) == 1:
            continue  # a head word alone behind a record is read with it: the same read error
        what = f"behind an extended record, {what}"
        with harness.Scratch() as s:
            s.write(seq.name + ".alq", words_to_bytes(sound + words))
            rc, out, err = s.run(SEQGROW, seq.name)
            check_damaged_run(f, what, rc, err, code, seq.name, 0, words[1])
            f.equal(s.read(seq.name + ".elf"), (index_prefix(0) + seq.name + " = ").encode(),
                    f"{what}: line 0 begun")


def test_old_records_unchanged(f):
    """Stored factors of 1 to 3 limbs keep the old layout: the worked example
    of the format, byte for byte."""
    with harness.Scratch() as s:
        s.write("564.elf", crlf([" 0 .     6 = 2 * 3", " 1 .     6 = 2 * 3", " 2 .     66049 = 257^2",
                                 " 3 .     " + str(65539 ** 2 * 4294967311 ** 2) + " = 65539^2 * 4294967311^2"]))
        rc, out, err = s.run(SEQPACK, 564)
        f.equal(rc, 0, f"ordinary records: seqpack exit code (stderr {err!r})")
        f.equal(s.read("564.alq"), bytes.fromhex("2100 0101 3200 0300 0100 3300 0f00 0000 0100"),
                "ordinary records: the layout of old files")


def main():
    f = harness.Failures()
    seqs = [Sequence(SIXTEEN), Sequence(TWENTY_SIX)]
    for seq, limbs in zip(seqs, (EXTENDED_MIN_LIMBS, 26)):
        f.check(seq.primes and len(limbs_of(seq.p)) == limbs, f"set-up: p of {limbs} limbs is no prime of that size")
        f.check(DEFAULT_LIMIT <= seq.successor and seq.start < 2 ** SHORT_TAL_BITS,
                f"set-up: {limbs} limbs: the start value is not below 2^1024 or its successor below the limit")
        f.check(not seq.unguided, f"set-up: {limbs} limbs: the start value is factored without its stored factor")
    test_expansion(f, seqs)
    test_damaged_records(f)
    test_damaged_behind_a_sound_record(f, seqs[0])
    test_old_records_unchanged(f)
    f.finish()


if __name__ == "__main__":
    main()
