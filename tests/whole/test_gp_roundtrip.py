#!/usr/bin/env python3
"""seqpack and seqgrow round trip on GP-made sequences.

For each sequence of the differential tests, the true .elf (what seqgrow
must write, derived from GP's factorizations) is packed by seqpack: the
.alq must be exactly what the difficult-factor rule gives for every line
with a complete factorization, and seqpack must reject exactly the lines
without one (closing lines, an unfinished line, the empty line of a start
value below 2). seqgrow of that .alq, with the parameters of the original
run, must give the same .elf, .log and summary lines again."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gp_cases as c  # noqa: E402
import gp_oracle as g  # noqa: E402
import harness  # noqa: E402

LOW, HIGH = c.INTERVAL
SEQPACK_DEFAULT_UPPER = 100000000


def round_trip(failures, title, files, params):
    """files: SeqFiles as the original run reads them; params: that run's."""
    order = c.expansion_order(files, params)
    limit = c.run_limit(params)
    truth = {f.name: g.expected_seqgrow(f.seq, f.alq, g.DEFAULT_LIMIT if limit is None else limit)
             for f in order}
    packed = []
    with harness.Scratch() as scratch:
        for f in order:
            scratch.write(f.name + ".elf", truth[f.name].elf)
        code, out, err = scratch.run(harness.SEQPACK, timeout=900)
        context = f"[{title}] seqpack (no parameters) over the .elf of seqgrow {' '.join(map(str, params))}"
        failures.check(code == 0, f"{context}: exit code {code}, stderr {err[:400]!r}")
        # A start value above seqpack's default interval is converted by name.
        for f in order:
            if int(f.name) > SEQPACK_DEFAULT_UPPER:
                code, named_out, err = scratch.run(harness.SEQPACK, f.name, timeout=900)
                failures.check(code == 0, f"[{title}] seqpack {f.name}: exit code {code}, stderr {err[:400]!r}")
                out += named_out
        rejected = sum(g.seqpack_rejected_lines(e) for e in truth.values())
        failures.equal(out.count("***"), rejected, f"{context}: number of '***' messages")
        for f in order:
            e = truth[f.name]
            want = g.expected_seqpack_alq(e)
            complete = [i for i, _ in g.elf_complete_lines(e)]
            # The oracle's own consistency: the lines of the .elf carry the
            # factorizations GP gave.
            failures.equal(want, g.alq_bytes(f.seq, complete[-1] if complete else -1),
                           f"[{title}] oracle: .alq from the .elf text of {f.name} vs GP's factorizations")
            hint = f"[{title}] start {f.name}: seqpack of the true {f.name}.elf ({len(e.elf_lines)} lines)"
            if not scratch.exists(f.name + ".alq"):
                failures.check(False, f"{hint}: no {f.name}.alq written")
                continue
            got = scratch.read(f.name + ".alq")
            if got != want:
                failures.check(False, f"{hint}: .alq differs: {_first_word_difference(got, want)}")
            packed.append(c.SeqFile(f.seq, got, "written by seqpack from the true .elf", f.subdir))
    c.run_seqgrow(failures, f"{title}, seqgrow of seqpack's .alq", packed, params, expect=truth)


def _first_word_difference(got, want):
    words_got = [int.from_bytes(got[i:i + 2], "little") for i in range(0, len(got) - 1, 2)]
    words_want = [int.from_bytes(want[i:i + 2], "little") for i in range(0, len(want) - 1, 2)]
    for k in range(max(len(words_got), len(words_want))):
        a = f"{words_got[k]:04x}" if k < len(words_got) else "<end>"
        b = f"{words_want[k]:04x}" if k < len(words_want) else "<end>"
        if a != b:
            return (f"{len(got)} bytes, expected {len(want)}; first at word {k}: "
                    f"expected {b}, actual {a} (expected words {k}..: "
                    f"{' '.join(f'{w:04x}' for w in words_want[k:k + 8])})")
    return f"{len(got)} bytes vs {len(want)} (odd length)"


def main():
    failures = harness.Failures()
    cases = c.case_sequences()
    limit_40 = [LOW, HIGH, 1, c.LIMIT_EXPONENT]
    round_trip(failures, "limit 10^40", [c.rule_file(q) for q in cases.growers], limit_40)
    round_trip(failures, "limit 0", [c.rule_file(q) for q in cases.growers], [LOW, HIGH, 0, 5])
    round_trip(failures, "default limit", [c.rule_file(q) for q in cases.terminating], [])
    trunc_files = [c.rule_file(q, upto=k) for q, k in cases.truncated]
    for n, group in enumerate(c.unique_groups(trunc_files)):
        round_trip(failures, f"truncated .alq, group {n + 1}", group, limit_40)
    big_files = [c.rule_file(q) for name, q in cases.big.items() if name != "two_large_primes"]
    big_files.append(c.rule_file(cases.big_unguided["two_large_primes"], upto=-1))
    round_trip(failures, "near 10^144", big_files, [])
    unguided = [c.rule_file(cases.big_unguided[name], upto=-1) for name in c.BIG_UNGUIDED
                if name != "two_large_primes"]
    unguided.append(c.rule_file(cases.big["two_large_primes"]))
    round_trip(failures, "near 10^144, unguided", unguided, [])
    failures.finish()


if __name__ == "__main__":
    main()
