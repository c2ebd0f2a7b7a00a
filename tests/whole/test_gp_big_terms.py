#!/usr/bin/env python3
"""Round trips of real-size sequences: start values of 150 to 240 digits
whose factorizations GP knows (gp_big_terms.py), stored factors of up to 25
limbs in old records (up to 15 limbs) and extended ones (16 and more).

The .elf that seqgrow must write is built from GP's numbers; seqpack packs
it into exactly the records the difficult-factor rule gives; seqgrow
expands that .alq (default limit, every sequence of the directory) and must
write the same .elf, .log and summary lines again; seqcheck finds the
result sound. (The names are far beyond the 32-bit bounds of the limit
mode's interval, so seqgrow runs with the default limit; the start values
are above it and their successors end at it or drop below it.) A
download-style copy, whose last line lists only the small
factors of its unfinished term, packs to the same .alq and is reported open."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gp_big_terms as b  # noqa: E402
import gp_cases as c  # noqa: E402
import gp_oracle as g  # noqa: E402
import harness  # noqa: E402

SEQCHECK = os.path.join(harness.BIN_DIR, "seqcheck")
# Stored factors at or below this many limbs fit an old record.
OLD_RECORD_LIMBS = b.RECORD_LIMBS
# Every start value is at or above the old 30-limb slot bound 2^480.
OLD_SLOT_BOUND = g.OLD_SLOT_BOUND
# The sequence whose last line is turned into a download's partial line.
DOWNLOAD = "semiprime_extended"


def widest_stored(seq):
    return max((len(b.limbs_of(p)) for _, p in b.stored_factors(seq)), default=0)


def check_construction(failures, seqs):
    """The properties the runs rely on; a failure here is a fault of the
    test's construction, not of the programs."""
    for q in seqs.values():
        failures.check(OLD_SLOT_BOUND <= q.start < 10 ** b.START_DIGITS,
                       f"set-up: start of {q.name} not between 2^480 and 10^{b.START_DIGITS}")
        below = q.terms[1:] + ([q.unfactored] if q.unfactored is not None else [])
        failures.check(all(t < g.DEFAULT_LIMIT for t in below),
                       f"set-up: {q.name} has a term after the start at or above the limit")
    for name in b.CLOSING:
        failures.check(seqs[name].successor is not None and seqs[name].successor >= g.DEFAULT_LIMIT,
                       f"set-up: {name} does not close at the limit")
    for name, spec in b.SEMIPRIME.items():
        q = seqs[name]
        failures.check(q.unfactored is not None and len(q.terms) >= 2 + spec[3],
                       f"set-up: {name} has fewer complete terms than it was searched for")
    widths = {widest_stored(q) for q in seqs.values()}
    failures.check(any(OLD_RECORD_LIMBS < w <= b.EXTENDED_LIMBS for w in widths),
                   "set-up: no stored factor of 16 to 32 limbs")
    failures.check(OLD_RECORD_LIMBS in widths, "set-up: no stored factor of 15 limbs")
    failures.check(any(i > 0 for q in seqs.values() for i, _ in b.stored_factors(q)),
                   "set-up: no records after term 0")
    failures.check(seqs[DOWNLOAD].partial and b.partial_line(seqs[DOWNLOAD]) != b.last_line(seqs[DOWNLOAD]),
                   f"set-up: the unfinished term of {DOWNLOAD} has no small factor to list")


def word_difference(got, want):
    words = [[int.from_bytes(x[i:i + 2], "little") for i in range(0, len(x) - 1, 2)] for x in (got, want)]
    for k in range(max(map(len, words))):
        a, e = (f"{w[k]:04x}" if k < len(w) else "<end>" for w in words)
        if a != e:
            return f"{len(got)} bytes, expected {len(want)}; first at word {k}: expected {e}, actual {a}"
    return f"{len(got)} bytes vs {len(want)}"


def pack(failures, title, scratch, q, elf):
    """seqpack of one .elf given by name; returns the .alq it wrote. A true
    .elf, whose last line is a closing, unfinished or partial line, gives no
    message."""
    name = q.file_name
    scratch.write(name + ".elf", elf)
    code, out, err = scratch.run(harness.SEQPACK, name, timeout=300)
    context = f"[{title}] seqpack of {q.name} ({len(q.terms) + 1} lines, widest stored factor "\
              f"{widest_stored(q)} limbs)"
    failures.check(code == 0, f"{context}: exit code {code}, stderr {err[:400]!r}")
    failures.check("***" not in out, f"{context}: a message in its output {out[-600:]!r}")
    if not scratch.exists(name + ".alq"):
        failures.check(False, f"{context}: no .alq written")
        return None
    got = scratch.read(name + ".alq")
    want = b.alq_bytes(q)
    if got != want:
        failures.check(False, f"{context}: .alq differs from the difficult-factor rule: {word_difference(got, want)}")
    return got


def regrow(failures, title, seqs, packed):
    """seqgrow over the packed .alq files; every file compared with GP's."""
    order = sorted(seqs, key=lambda q: g.natural_key(q.file_name))
    with harness.Scratch() as scratch:
        for q in order:
            scratch.write(q.file_name + ".alq", packed[q.name])
        code, out, err = scratch.run(harness.SEQGROW, timeout=300)
        context = f"[{title}] seqgrow (default limit, every sequence)"
        failures.check(code == 0 and not err, f"{context}: exit code {code}, stderr {err[:400]!r}")
        screen = harness.PRIME_TABLE_GREETING + "".join(b.expected_summary(q) + "\n" for q in order)
        c.compare(failures, "standard output", out, screen, context)
        if scratch.exists("seqstat.dat"):
            seqstat = "".join(b.expected_summary(q) + "\r\n" for q in order).encode("ascii")
            c.compare(failures, "seqstat.dat", scratch.read("seqstat.dat"), seqstat, context)
        for q in order:
            hint = f"[{title}] {q.name}: {len(q.terms)} complete lines, stored factors of " \
                   f"{[len(b.limbs_of(p)) for _, p in b.stored_factors(q)]} limbs"
            name = q.file_name
            for ext, data in ((".elf", b.expected_elf(q)), (".log", b.expected_log(q))):
                if not scratch.exists(name + ext):
                    failures.check(False, f"{hint}: {ext} not written")
                    continue
                c.compare(failures, ext, scratch.read(name + ext), data, hint)
            if scratch.exists(name + ".elf"):
                code, out, err = scratch.run(SEQCHECK, name + ".elf", timeout=300)
                failures.check(code == 0, f"{hint}: seqcheck of seqgrow's .elf: exit code {code}, {out[-600:]!r}")


def round_trip(failures, title, seqs):
    packed = {}
    with harness.Scratch() as scratch:
        for q in seqs:
            alq = pack(failures, title, scratch, q, b.expected_elf(q))
            if alq is not None:
                packed[q.name] = alq
    regrow(failures, title, [q for q in seqs if q.name in packed], packed)
    print(f"[{title}] {len(seqs)} sequences, {sum(len(q.terms) + 1 for q in seqs)} .elf lines, "
          f"{sum(len(b.stored_factors(q)) for q in seqs)} stored factors")


def download(failures, q):
    """The last line lists only the small factors: seqpack stores the lines
    before it and says nothing about it; seqcheck calls the file open."""
    title = "download with a partial last line"
    elf = b.crlf(b.complete_lines(q) + [b.partial_line(q)])
    with harness.Scratch() as scratch:
        pack(failures, title, scratch, q, elf)
        code, out, err = scratch.run(SEQCHECK, q.file_name + ".elf", timeout=300)
        failures.check(code == 0 and "open" in out,
                       f"[{title}] seqcheck: exit code {code}, expected 0 and 'open': {out[-600:]!r}")


def main():
    failures = harness.Failures()
    seqs = b.big_sequences()
    check_construction(failures, seqs)
    old = [q for q in seqs.values() if widest_stored(q) <= OLD_RECORD_LIMBS]
    extended = [q for q in seqs.values() if widest_stored(q) > OLD_RECORD_LIMBS]
    round_trip(failures, "old records, terms above 2^480", old)
    round_trip(failures, "extended records", extended)
    download(failures, seqs[DOWNLOAD])
    failures.finish()


if __name__ == "__main__":
    main()
