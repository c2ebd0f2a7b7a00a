#!/usr/bin/env python3
"""seqgrow against PARI/GP.

GP computes the true sequences with complete factorizations; each .alq is
built from them by the difficult-factor rule (whole or cut after a term, so
that the unguided way takes over); seqgrow expands them and its .elf, .log,
seqstat.dat and screen output must equal, byte for byte, what the model in
gp_oracle.py derives from GP's numbers. Every disagreement is printed with
the start value, the parameters, how the .alq was made and the first
differing line."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gp_cases as c  # noqa: E402
import gp_oracle as g  # noqa: E402
import harness  # noqa: E402

LOW, HIGH = c.INTERVAL


def check_big_properties(failures, s):
    """The constructed start values must have the properties the runs rely
    on; a failure here is a fault of the test's construction."""
    succ = {name: g.sigma(q.factors[0]) - q.start for name, q in s.items() if q.factors[0]}
    failures.check(g.DEFAULT_LIMIT <= succ["limit"] < g.OLD_SLOT_BOUND, "set-up: 'limit' successor not in [limit, 2^480)")
    failures.check(s["beyond_slot"].start >= g.OLD_SLOT_BOUND, "set-up: 'beyond_slot' start below 2^480")
    failures.check(succ["beyond_slot"] >= g.DEFAULT_LIMIT, "set-up: 'beyond_slot' successor below the limit")
    failures.check(g.DEFAULT_LIMIT <= succ["guided_limit"], "set-up: 'guided_limit' successor below the limit")
    failures.check(10 ** 144 < succ["between"] < g.DEFAULT_LIMIT,
                   "set-up: 'between' successor not between 10^144 and the limit")
    failures.check(s["prime_above_limit"].start >= g.DEFAULT_LIMIT, "set-up: 'prime_above_limit' below the limit")


def main():
    failures = harness.Failures()
    cases = c.case_sequences()
    big = cases.big_values
    check_big_properties(failures, cases.big)
    for q in cases.terminating:
        e = g.expected_seqgrow(q, g.alq_bytes(q), g.DEFAULT_LIMIT)
        failures.check(e.ending != "limit", f"set-up: {q.start} does not end below the limit")

    # Growers and the rest over one interval, some from seqs/.
    grow_files = [c.rule_file(q, subdir="seqs" if k % 4 == 3 else "") for k, q in enumerate(cases.growers)]
    c.run_seqgrow(failures, "limit 10^40", grow_files, [LOW, HIGH, 1, c.LIMIT_EXPONENT])
    c.run_seqgrow(failures, "limit 7*10^25, bounds exchanged, leading zeros", grow_files, [HIGH, LOW, "007", "0025"])
    c.run_seqgrow(failures, "limit 0", grow_files, [LOW, HIGH, 0, 5])
    c.run_seqgrow(failures, "limit 123*10^17, part of the interval", grow_files, [500, 10000, 123, 17])

    # A limit equal to a term stops there; one above it does not.
    s276 = next(f for f in grow_files if f.name == "276")
    term = s276.seq.terms[30]
    mantissa, exponent = str(term).rstrip("0"), len(str(term)) - len(str(term).rstrip("0"))
    c.run_seqgrow(failures, "limit = term 30 of 276", [s276], [276, 276, mantissa, exponent])
    c.run_seqgrow(failures, "limit = term 30 of 276, plus 1", [s276], [276, 276, term + 1, 0])
    c.run_seqgrow(failures, "limit = term 30 of 276, minus 1", [s276], [276, 276, term - 1, 0])

    # Sequences that end by themselves, with the default limit, all at once.
    term_files = [c.rule_file(q, subdir="seqs" if q.start in (25, 1210, 1264460) else "") for q in cases.terminating]
    c.run_seqgrow(failures, "default limit, expand all", term_files, [])
    ten = [f for f in term_files if f.name == "10"]
    c.run_seqgrow(failures, "limit 2^1024 (1*10^309)", ten, [10, 10, 1, 309])
    c.run_seqgrow(failures, "limit 2^1024 (huge exponent)", ten, [10, 10, 1, 100000])

    # .alq files cut after term k: the unguided way takes over.
    trunc_files = [c.rule_file(q, upto=k) for q, k in cases.truncated]
    for n, group in enumerate(c.unique_groups(trunc_files)):
        c.run_seqgrow(failures, f"truncated .alq, group {n + 1}", group, [LOW, HIGH, 1, c.LIMIT_EXPONENT])

    # Start values near 10^144, default limit.
    big_files = [c.rule_file(q) for name, q in cases.big.items() if name != "two_large_primes"]
    big_files.append(c.rule_file(cases.big_unguided["two_large_primes"], upto=-1))
    expected = c.run_seqgrow(failures, "near 10^144, expand all", big_files, [])
    endings = {e.name: e for e in expected}
    for name, want in (("limit", "limit"), ("beyond_slot", "limit"), ("guided_limit", "limit"),
                       ("prime_above_limit", "one"), ("two_large_primes", "unfactorable"),
                       ("many_primes", "limit"), ("square_above_table", "limit"), ("largest_squared", "limit"),
                       ("prime_below_slot", "one"), ("power_of_two", "limit"), ("carmichael_cofactor", "limit")):
        e = endings.get(str(big[name][0]))
        failures.check(e is not None and e.ending == want, f"set-up: '{name}' does not end by '{want}'")
    between = endings.get(str(big["between"][0]))
    failures.check(between is not None and (between.ending != "limit" or between.last_index > 1),
                   "set-up: 'between' stops at its successor")
    for name in ("guided_limit", "many_primes", "square_above_table", "largest_squared", "fifteen_limbs"):
        failures.check(len(c.rule_file(cases.big[name]).alq) > 0, f"set-up: '{name}' stores nothing")

    # The same start values from an empty .alq (the unguided way from term
    # 0), and the two large primes with the smaller one stored.
    unguided = [c.rule_file(cases.big_unguided[name], upto=-1) for name in c.BIG_UNGUIDED
                if name != "two_large_primes"]
    unguided.append(c.rule_file(cases.big["two_large_primes"]))
    expected = c.run_seqgrow(failures, "near 10^144, unguided", unguided, [])
    endings = {e.name: e.ending for e in expected}
    for name, want in (("many_primes", "limit"), ("square_above_table", "unfactorable"),
                       ("largest_squared", "unfactorable"), ("fifteen_limbs", "unfactorable"),
                       ("carmichael_cofactor", "unfactorable"), ("two_large_above_limit", "unfactorable")):
        failures.check(endings.get(str(big[name][0])) == want, f"set-up: '{name}' unguided does not end by '{want}'")

    failures.finish()


if __name__ == "__main__":
    main()
