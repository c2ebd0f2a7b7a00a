#!/usr/bin/env python3
"""seqgrow's everyday options against PARI/GP: -a across two runs, the
records of --format=json and --format=tsv parsed back and compared with the
summary lines that GP implies, --stop-at-cycle on 6, 220 and 14316 (the
.elf, .log and screen that GP's terms imply, and the default run of the same
sequences unchanged), and an unknown format as a usage error."""
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gp_oracle as g  # noqa: E402
import harness  # noqa: E402

SEQGROW = harness.SEQGROW
USAGE = 64
# The model's names of the endings and those of the records.
ENDINGS = {"one": "one", "cycle": "cycle", "limit": "limit", "bound": "index_limit",
           "unfactorable": "not_factorable"}
DESIGNED_CYCLES = {1184: 2, 2620: 2, 8128: 1}
CYCLE_WATCH_TERMS = 64
CYCLE_LINES = {1: "Cycle: perfect (length 1)", 2: "Cycle: amicable (length 2)"}
SKIPPED_NAME = "Sequence abc skipped: its name is no start value."


def expected_record(e, seq):
    """The record of a sequence, read off the summary line that the model
    gives (and GP's terms for the largest term's digits)."""
    columns = e.summary.split()
    last_term = columns[-1]
    largest_index = int(columns[3]) if len(columns) == 6 else e.last_index
    largest_digits = len(str(seq.terms[largest_index])) if len(columns) == 6 else len(last_term)
    ending = ENDINGS[e.ending]
    last_log = e.log.split(b"\r\n")[-2]
    return {"start": seq.start, "last_index": e.last_index, "digits": len(last_term),
            "largest_index": largest_index, "largest_digits": largest_digits, "last_term": last_term,
            "ending": ending,
            "cycle_length": DESIGNED_CYCLES[int(last_term)] if ending == "cycle" else None,
            "stop_index": int(last_log.split(b"\t")[0])}


def tsv_records(out):
    """The TSV lines as records of the JSON form: numbers as numbers, an
    empty cycle_length as None."""
    lines = out.split("\n")
    header = lines[0].split("\t")
    records = []
    for line in lines[1:-1]:
        record = dict(zip(header, line.split("\t"), strict=True))
        for name in header:
            if name not in ("last_term", "ending"):
                record[name] = int(record[name]) if record[name] else None
        records.append(record)
    return header, records


def test_append(f, seqs):
    e10, e1064 = (g.expected_seqgrow(seqs[n], g.alq_bytes(seqs[n])) for n in (10, 1064))
    with harness.Scratch() as s:
        for n in (10, 1064):
            s.write(f"{n}.alq", g.alq_bytes(seqs[n]))
        s.write("seqstat.dat", b"kept from before\r\n")
        for option, n in (("-a", 10), ("--append", 1064)):
            code, _, err = s.run(SEQGROW, option, n)
            f.check(code == 0 and err == "", f"{option} {n}: exit {code}, stderr {err!r}")
        f.equal(s.read("seqstat.dat"), b"kept from before\r\n" + g.expected_seqstat([e10, e1064]),
                "seqstat.dat after -a 10 and --append 1064")
        s.run(SEQGROW, 1064)
        f.equal(s.read("seqstat.dat"), g.expected_seqstat([e1064]), "seqstat.dat after 1064 without -a")
    # Runs at once with -a in one directory keep every line, each whole.
    with harness.Scratch() as s:
        groups = [range(k, 2000, 4) for k in (2, 3, 4, 5)]
        for n in range(2, 2000):
            s.write(f"{n}.alq", b"")
        runs = [subprocess.Popen([SEQGROW, "-a", str(g[0]), str(g[-1]), "1", "12"], cwd=s.dir,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for g in groups]
        codes = [r.wait() for r in runs]
        lines = s.read("seqstat.dat").split(b"\r\n")
        f.check(codes == [0] * 4 and lines[-1] == b"", f"runs at once with -a: exit codes {codes}")
        starts = sorted(int(line.split()[0]) for line in lines[:-1])
        expected = sorted(n for g in groups for n in range(g[0], g[-1] + 1))
        f.equal(starts, expected, "runs at once with -a: one whole summary line per sequence of each run")


def test_formats(f, seqs, seq276):
    """Each ending once: one (10), cycle (1064), index_limit (6),
    not_factorable (276 from an empty .alq), limit (276 up to 10^6)."""
    files = {n: g.alq_bytes(seqs[n]) for n in (6, 10, 1064)}
    files[276] = b""
    expected = [g.expected_seqgrow(seqs[n] if n != 276 else seq276, files[n]) for n in sorted(files)]
    f.check([e.ending for e in expected] == ["bound", "one", "unfactorable", "cycle"],
            f"set-up: the endings are {[e.ending for e in expected]}")
    records = [expected_record(e, seqs[n] if n != 276 else seq276) for e, n in zip(expected, sorted(files))]
    with harness.Scratch() as s:
        for n, data in files.items():
            s.write(f"{n}.alq", data)
        s.write("abc.alq", b"")
        code, out, err = s.run(SEQGROW, "--format=json", 1, 100000)
        f.check(code == 0, f"--format=json: exit {code}")
        f.equal(err, SKIPPED_NAME + "\n", "--format=json: the skipped name on stderr, nothing else")
        f.equal([json.loads(line) for line in out.splitlines()], records, "--format=json: the records")
        f.equal(s.read("seqstat.dat"), g.expected_seqstat(expected), "--format=json: seqstat.dat")

        code, out, err = s.run(SEQGROW, "--format", "tsv", 1, 100000)
        header, tsv = tsv_records(out)
        f.check(code == 0 and err == SKIPPED_NAME + "\n", f"--format tsv: exit {code}, stderr {err!r}")
        f.equal(header, list(records[0]), "--format tsv: the header names the fields in order")
        f.equal(tsv, records, "--format tsv: the records")

    with harness.Scratch() as s:
        up_to = g.gp_sequence(276, limit=10 ** 6)
        s.write("276.alq", g.alq_bytes(up_to))
        e = g.expected_seqgrow(up_to, g.alq_bytes(up_to), 10 ** 6)
        code, out, err = s.run(SEQGROW, "--format=json", 276, 276, 1, 6)
        f.check(code == 0 and err == "" and e.ending == "limit", f"limit 10^6: exit {code}, stderr {err!r}")
        f.equal([json.loads(line) for line in out.splitlines()], [expected_record(e, up_to)],
                "--format=json, limit 10^6: the record (no limit lines)")


def stopped_at_cycle(seq):
    """What --stop-at-cycle must write for a sequence that runs into a cycle
    before it meets any other ending: (elf, log, summary, cycle length)."""
    terms, factors = seq.terms, seq.factors
    j = next(j for j in range(1, len(terms)) if terms[j] in terms[max(0, j - CYCLE_WATCH_TERMS):j])
    length = j - max(i for i in range(j) if terms[i] == terms[j])
    elf = [g.index_prefix(k) + f"{terms[k]} = " + g.factor_text(factors[k]) for k in range(j)]
    elf.append(g.index_prefix(j) + str(terms[j]))
    log = [g.log_line(k, terms[k]) for k in range(j + 1)]
    largest, largest_index = 0, None
    for k in range(1, j):
        if terms[k] > largest:
            largest, largest_index = terms[k], k
    summary = g.summary_line(seq.start, j, terms[j], largest, largest_index)
    return g._crlf(elf), g._crlf(log), summary, length


def test_stop_at_cycle(f, seqs):
    starts = (6, 220, 14316)
    with harness.Scratch() as s:
        for n in starts:
            s.write(f"{n}.alq", g.alq_bytes(seqs[n]))
        code, out, err = s.run(SEQGROW, "--stop-at-cycle", 1, 20000)
        f.check(code == 0 and err == "", f"--stop-at-cycle: exit {code}, stderr {err!r}")
        screen = harness.PRIME_TABLE_GREETING
        for n in starts:
            elf, log, summary, length = stopped_at_cycle(seqs[n])
            f.equal(s.read(f"{n}.elf"), elf, f"--stop-at-cycle {n}: .elf")
            f.equal(s.read(f"{n}.log"), log, f"--stop-at-cycle {n}: .log")
            screen += summary + "\n" + CYCLE_LINES.get(length, f"Cycle: sociable of length {length}") + "\n"
        f.equal(out, screen, "--stop-at-cycle: the screen")
        f.check(".elf.bak" not in " ".join(os.listdir(s.dir)), "--stop-at-cycle: no backup in a fresh directory")
        code, out, _ = s.run(SEQGROW, "--stop-at-cycle", "--format=json", 1, 20000)
        f.equal([(r["start"], r["ending"], r["cycle_length"]) for r in map(json.loads, out.splitlines())],
                [(6, "cycle", 1), (220, "cycle", 2), (14316, "cycle", 28)], "--stop-at-cycle --format=json")

    # Without the option the three run to the index bound, as they always did.
    with harness.Scratch() as s:
        for n in starts:
            s.write(f"{n}.alq", g.alq_bytes(seqs[n]))
        expected = [g.expected_seqgrow(seqs[n], g.alq_bytes(seqs[n])) for n in starts]
        code, out, err = s.run(SEQGROW, 1, 20000)
        f.check(code == 0 and err == "", f"default: exit {code}, stderr {err!r} (no progress line off a terminal)")
        f.equal(out, g.expected_screen(expected), "default: the screen")
        for e in expected:
            f.check(s.read(f"{e.name}.elf") == e.elf and s.read(f"{e.name}.log") == e.log,
                    f"default {e.name}: .elf and .log as GP implies ({e.ending}, index {e.last_index})")


def test_unknown_format(f):
    with harness.Scratch() as s:
        s.write("10.alq", b"")
        for args in (["--format=xml", 10], ["--format"], ["--format=", 10]):
            code, out, err = s.run(SEQGROW, *args)
            f.check(code == USAGE and out == "" and "Usage: seqgrow" in err and not s.exists("seqstat.dat"),
                    f"{args}: exit {code}, stdout {out!r}, stderr {err!r}")


def main():
    f = harness.Failures()
    starts = (6, 10, 220, 1064, 14316)
    seqs = dict(zip(starts, g.gp_sequences([(n, g.DEFAULT_LIMIT, g.ALL_TERMS) for n in starts])))
    seq276 = g.gp_sequence(276, full_upto=-1)
    test_append(f, seqs)
    test_formats(f, seqs, seq276)
    test_stop_at_cycle(f, seqs)
    test_unknown_format(f)
    f.finish()


if __name__ == "__main__":
    main()
