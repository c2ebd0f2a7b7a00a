#!/usr/bin/env python3
"""What a new user meets on the command line, one row each: honest exit
codes for every failure, the names that Tab completion and the factor
database give, names that are no sequence, seqstat.dat left alone by the
help, a quiet run without banners, and seqcheck's records for scripts,
parsed back. Each row is (program, parameters, files present, exit code,
fragments that must appear, fragments that must not, files that must keep
their bytes). A fragment is looked for in "out" (standard output), "err"
(standard error) or a file of the directory after the run."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gp_oracle as g  # noqa: E402
from harness import BIN_DIR, PRIME_TABLE_GREETING, SEQGROW, SEQPACK, Failures, Scratch  # noqa: E402

SEQCHECK = os.path.join(BIN_DIR, "seqcheck")
SMALL_LIMIT = 10 ** 20  # the GP sequences of the rows end below it

OK, DATA_FAULT, USAGE, LEFT_OUT, NOT_FOUND = 0, 1, 64, 65, 66
OLD_SUMMARY = b"   138  177  10.25   117   13  ...\r\n"


def elf_text(seq):
    return "".join(g.index_prefix(i) + str(t) + " = " + g.factor_text(f) + "\r\n"
                   for i, (t, f) in enumerate(zip(seq.terms, seq.factors)))


def summary_start(start):
    """How seqgrow's summary line of a start value begins."""
    return f"{start:>6} "


def json_records(text):
    """Every line of the text as a JSON object; None if one is not."""
    try:
        return [json.loads(line) for line in text.splitlines()]
    except ValueError:
        return None


def table():
    s276 = g.gp_sequence(276, SMALL_LIMIT)
    s966 = g.gp_sequence(966, SMALL_LIMIT)
    alq276, elf276 = g.alq_bytes(s276), elf_text(s276)
    alq966, elf966 = g.alq_bytes(s966), elf_text(s966)
    bad = " 0 .     10 = 2 * 5\r\n 1 .     9 = 3^2\r\n"
    stat = {"seqstat.dat": OLD_SUMMARY}
    return [
        # Failures exit non-zero.
        (SEQGROW, ["564"], {}, NOT_FOUND, [("out", "Sequence not found")], [], []),
        (SEQGROW, ["1000", "a"], {}, USAGE, [("out", "Illegal parameter")], [], []),
        (SEQGROW, ["--hepl"], stat, USAGE, [("err", "unknown option --hepl"), ("err", "Usage: seqgrow")], [],
         ["seqstat.dat"]),
        (SEQGROW, ["1", "2", "3", "4", "5"], stat, USAGE,
         [("out", "Illegal number of parameters. Program stopped.")], [], ["seqstat.dat"]),
        (SEQPACK, ["1", "2", "3"], {}, USAGE, [("out", "Illegal number of parameters. Program stopped.")], [], []),
        (SEQGROW, ["-j", "0"], stat, USAGE, [("err", "invalid number of jobs '0'")], [], ["seqstat.dat"]),
        (SEQPACK, ["--jobs=x"], {}, USAGE, [("err", "invalid number of jobs 'x'")], [], []),
        (SEQCHECK, ["-j", "2000"], {}, USAGE, [("err", "invalid number of jobs '2000'")], [], []),
        # The names people type.
        (SEQGROW, ["276.alq"], {"276.alq": alq276}, OK, [("out", summary_start(276)), ("276.elf", elf276[:40])],
         [("out", "Sequence not found")], ["276.alq"]),
        (SEQPACK, ["276.elf"], {"276.elf": elf276}, OK, [("out", "\n276 : ")], [("err", "Run-time error")], []),
        (SEQPACK, [], {"alq_966.elf": elf966}, OK, [("out", "\nalq_966 : ")], [], []),
        (SEQGROW, ["alq_966"], {"alq_966.alq": alq966}, OK,
         [("out", summary_start(966)), ("alq_966.elf", " 0 .     966 = 2 * 3 * 7 * 23\r\n")], [], []),
        # Names that are no sequence: skipped with a message; named, exit 66.
        (SEQGROW, ["abc"], {"abc.alq": b""}, NOT_FOUND, [("out", "abc skipped")], [("out", summary_start(5451))], []),
        (SEQGROW, ["x1"], {"x1.alq": b""}, NOT_FOUND, [("out", "x1 skipped")], [], []),
        (SEQGROW, ["9a"], {"9a.alq": b""}, NOT_FOUND, [("out", "9a skipped")], [], []),
        (SEQGROW, [], {"x1.alq": b"", "7.alq": b""}, OK, [("out", "x1 skipped"), ("out", summary_start(7))], [], []),
        (SEQPACK, ["abc"], {"abc.elf": elf276}, NOT_FOUND, [("out", "abc skipped")], [], ["abc.elf"]),
        # Summaries that last, and a quiet run.
        (SEQGROW, ["?"], stat, OK, [("out", "SEQGROW")], [], ["seqstat.dat"]),
        (SEQGROW, ["-h"], stat, OK, [("out", "Exit codes:")], [], ["seqstat.dat"]),
        (SEQGROW, ["-q", "276"], {"276.alq": alq276}, OK, [("out", summary_start(276))],
         [("out", PRIME_TABLE_GREETING.strip())], []),
        (SEQPACK, ["-q", "276"], {"276.elf": elf276}, OK, [], [("out", "276 : "), ("out", PRIME_TABLE_GREETING.strip())],
         []),
        # seqcheck's verdicts for scripts.
        (SEQCHECK, ["--format=json", "276.elf", "9.elf"], {"276.elf": elf276, "9.elf": bad}, DATA_FAULT,
         [("json", [{"file": "276.elf", "verdict": "ok", "terms": len(s276.terms), "error_line": None},
                    {"file": "9.elf", "verdict": "error", "terms": 2, "error_line": 2}])], [], []),
        (SEQCHECK, ["--format", "tsv", "9.elf"], {"9.elf": bad}, DATA_FAULT,
         [("out", "file\tverdict\tlines\t"), ("out", "\n9.elf\terror\t2\t2\t1\t")], [], []),
        (SEQCHECK, ["-a", "9.elf"], {"9.elf": bad}, DATA_FAULT,
         [("out", "9.elf: line 2: error: the term does not follow from the previous one, expected 8\n9.elf: 2 terms")],
         [], []),
        (SEQCHECK, ["--format=xml", "9.elf"], {"9.elf": bad}, USAGE, [("err", "unknown format 'xml'")], [], []),
    ]


def found(s, out, err, where, fragment):
    if where == "out":
        return fragment in out
    if where == "err":
        return fragment in err
    if where == "json":
        records = json_records(out)
        return records is not None and len(records) == len(fragment) and all(
            all(r.get(k) == v for k, v in want.items()) for r, want in zip(records, fragment))
    return s.exists(where) and fragment in s.read(where).decode("latin-1")


def main():
    f = Failures()
    for program, args, files, code, present, absent, kept in table():
        what = " ".join([os.path.basename(program), *args]) + f" with {sorted(files) or 'no files'}"
        with Scratch() as s:
            for name, data in files.items():
                s.write(name, data)
            got_code, out, err = s.run(program, *args, timeout=300)
            shown = f"exit {got_code}\nstdout {out[-600:]!r}\nstderr {err[-600:]!r}"
            f.equal(got_code, code, f"{what}: exit code ({shown})")
            for where, fragment in present:
                f.check(found(s, out, err, where, fragment), f"{what}: {fragment!r} not in {where} ({shown})")
            for where, fragment in absent:
                f.check(not found(s, out, err, where, fragment), f"{what}: {fragment!r} in {where} ({shown})")
            for name in kept:
                data = files[name]
                f.equal(s.read(name), data if isinstance(data, bytes) else data.encode(), f"{what}: {name} changed")
    f.finish()


if __name__ == "__main__":
    main()
