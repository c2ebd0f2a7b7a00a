#!/usr/bin/env python3
"""seqcheck on whole files.

GP-made sequences pass in every dialect of the .elf text; a table of single
faults made in them is each caught on its line with its message; the .elf
files that seqgrow writes always pass, with the counts and the ending that
PARI/GP implies; terms of 150 to 300 digits are checked and numbers from
2^1024 on are reported as beyond the range; a download whose last line lists
only part of its term's factors is open, and every other wrong product stays
an error; and the exit codes, options and the search of the current
directory behave as documented. Every disagreement is printed with the
file's text or how it was made."""
import json
import os
import re
import resource
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gp_cases as c  # noqa: E402
import gp_oracle as g  # noqa: E402
import harness  # noqa: E402

HUGE_DIGITS = 100000  # a number far beyond every slot, on one line
if hasattr(sys, "set_int_max_str_digits"):
    sys.set_int_max_str_digits(2 * HUGE_DIGITS)

SEQCHECK = os.path.join(harness.BIN_DIR, "seqcheck")
WHOLE_DIGITS = 40  # longer numbers are shown by their ends in messages
END_DIGITS = 12
LIMIT_30 = 10 ** 30
SLOT_BITS = 1024  # terms and factors lie below 2^SLOT_BITS
TRIAL_BOUND = 1 << 16  # a download's last line lists the factors below it


def shown(n):
    s = str(n)
    if len(s) <= WHOLE_DIGITS:
        return s
    return f"{s[:END_DIGITS]}...{s[-END_DIGITS:]} ({len(s)} digits)"


def counted(n, word):
    return f"{n} {word}" + ("" if n == 1 else "s")


def line_value(line):
    """(index text, value) of an .elf line with a value."""
    head = line.partition("=")[0]
    numbers = re.findall(r"\d+", head)
    return str(int(numbers[0])), int(numbers[1])


def summary_prefix(name, lines, ending):
    """The summary line up to its status, for .elf lines (blank ones skipped)."""
    lines = [x for x in lines if re.search(r"\d", x)]
    if not lines:
        return f"{name}: 0 terms, empty"
    index, value = line_value(lines[-1])
    return f"{name}: {counted(len(lines), 'term')}, last index {index}, {counted(len(str(value)), 'digit')}, {ending}"


def ending_words(e, seq):
    """How seqcheck names the ending of a sequence that seqgrow wrote."""
    if e.ending == "cycle":
        return f"cycle {line_value(e.elf_lines[-1])[1]}"
    if e.ending == "bound":
        # At the index bound the last term may lead into a cycle or be a
        # perfect number, its own successor.
        term = seq.terms[len(e.elf_lines) - 1]
        succ = g.sigma(seq.factors[len(e.elf_lines) - 1]) - term
        return f"cycle {succ}" if succ in g.CYCLE_VALUES or succ == term else "open"
    return {"one": "ends in 1", "limit": "limit", "unfactorable": "unfinished", "empty": "empty"}[e.ending]


def elf_lines(seq, count=None):
    """The term lines of a GP sequence as seqgrow writes them."""
    n = len(seq.terms) if count is None else count
    return [g.index_prefix(i) + str(seq.terms[i]) + " = " + g.factor_text(seq.factors[i]) for i in range(n)]


def crlf(lines):
    return "".join(x + "\r\n" for x in lines)


def run_check(failures, files, *args, what):
    """Writes the files (name -> text) into a scratch directory and runs
    seqcheck there; returns (exit code, stdout, stderr)."""
    with harness.Scratch(with_prime_table=False) as s:
        for name, text in files.items():
            s.write(name, text)
        code, out, err = s.run(SEQCHECK, *args)
        failures.check(not os.path.exists(s.path("primetab.bin")), f"{what}: seqcheck wrote primetab.bin")
    return code, out, err


# ---------------------------------------------------------------------------
# Dialects: the same sequence in the forms other writers use.

def dialects(lines):
    tokens = [x.split() for x in lines]
    spaced = [" ".join(t) for t in tokens]
    return {
        "CR LF": crlf(lines),
        "LF": "".join(x + "\n" for x in lines),
        "no final line end": "\n".join(lines),
        "tabs": "".join("\t".join(t) + "\r\n" for t in tokens),
        "compact": "".join(re.sub(r" ?([=*^]) ?", r"\1", x) + "\n" for x in spaced),
        "wide, blank lines, trailing blanks": "\n" + "".join("  " + "   ".join(t) + "  \n\n" for t in tokens),
    }


def check_dialects(failures, name, lines, ending):
    expected = summary_prefix(name, lines, ending) + ": ok\n"
    for dialect, text in dialects(lines).items():
        code, out, err = run_check(failures, {name: text}, name, what=dialect)
        failures.equal((code, out, err), (0, expected, ""), f"{name} written {dialect}")


# ---------------------------------------------------------------------------
# Single faults.

def first_line(seq, test, start=10):
    """The first index from `start` on whose factorization passes `test`."""
    for k in range(start, len(seq.terms) - 2):
        if test(seq.factors[k]):
            return k
    raise g.ModelError(f"no line of {seq.start} fits the fault")


def fault_table(seq, base, other):
    """(what, lines, exit code, status) for single faults made in the lines
    `base` of the sequence `seq`; `other` lends a line of another sequence."""
    rows = []

    def row(what, lines, code, status):
        rows.append((what, lines, code, status))

    k = first_line(seq, lambda f: len(f) >= 2 and f[-1][1] == 1 and f[-2][1] == 1)
    f = seq.factors[k]
    merged = f[:-2] + [(f[-2][0] * f[-1][0], 1)]
    lines = list(base)
    lines[k] = g.index_prefix(k) + str(seq.terms[k]) + " = " + g.factor_text(merged)
    row("a composite factor, the product right", lines, 1,
        f"error in line {k + 1}: the factor {shown(merged[-1][0])} is not prime")

    k = 20
    lines = list(base)
    lines[k] = g.index_prefix(k) + str(seq.terms[k] + 1) + " = " + g.factor_text(seq.factors[k])
    row("a term off by one", lines, 1,
        f"error in line {k + 1}: the term does not follow from the previous one, expected {shown(seq.terms[k])}"
        " (2 errors)")

    lines = base[:k] + [g.index_prefix(i + 1) + x[9:] for i, x in zip(range(k, len(base)), base[k:])]
    row("a skipped index", lines, 1, f"error in line {k + 1}: index {k + 1}, expected {k}")

    lines = base[:k] + base[k + 1:]
    row("a lost line", lines, 1, f"error in line {k + 1}: index {k + 1}, expected {k} (2 errors)")

    lines = base[:k + 1] + base[k:]
    row("a line written twice", lines, 1, f"error in line {k + 2}: index {k}, expected {k + 1} (2 errors)")

    k = first_line(seq, lambda f: len(f) >= 2)
    f = seq.factors[k]
    swapped = [f[1], f[0]] + f[2:]
    lines = list(base)
    lines[k] = g.index_prefix(k) + str(seq.terms[k]) + " = " + g.factor_text(swapped)
    row("a swapped pair of factors", lines, 0,
        f"ok (1 warning in line {k + 1}: the factors are not in ascending order: {f[0][0]} after {f[1][0]})")

    k = first_line(seq, lambda f: any(e > 1 for _, e in f))
    f = seq.factors[k]
    j = next(i for i, (_, e) in enumerate(f) if e > 1)
    lost = f[:j] + [(f[j][0], 1)] + f[j + 1:]
    lines = list(base)
    lines[k] = g.index_prefix(k) + str(seq.terms[k]) + " = " + g.factor_text(lost)
    product = seq.terms[k] // f[j][0] ** (f[j][1] - 1)
    row("a lost exponent", lines, 1, f"error in line {k + 1}: the factors multiply to {shown(product)}, not to the term")

    k = 30
    lines = list(base)
    lines[k] = elf_lines(other, k + 1)[k]
    row(f"line {k} of {other.start} spliced in", lines, 1,
        f"error in line {k + 1}: the term does not follow from the previous one, expected {shown(seq.terms[k])}"
        " (2 errors)")

    lines = list(base)
    lines[k] = g.index_prefix(k) + str(seq.terms[k])
    row("a closing line inside", lines, 1, f"error in line {k + 1}: a closing line before the last line")
    return rows


def big_fault_rows(big, seqs):
    """Composites that the cheap tests pass: a Carmichael number (a base-13
    Fermat pseudoprime) and a product of two primes of 70 and 73 digits, each
    written as one factor with the product right."""
    rows = []
    for name in ("carmichael_cofactor", "two_large_primes"):
        seq = seqs[name]
        primes = big[name][1]
        f = [(p, e) for p, e in seq.factors[0] if p not in primes]
        composite = 1
        for p in primes:
            composite *= p
        line = g.index_prefix(0) + str(seq.terms[0]) + " = " + g.factor_text(f + [(composite, 1)])
        rows.append((f"{name}: its large primes as one factor", [line], 1,
                     f"error in line 1: the factor {shown(composite)} is not prime"))
    return rows


def check_faults(failures, rows, name, ending):
    for what, lines, code, status in rows:
        text = crlf(lines)
        got = run_check(failures, {name: text}, name, what=what)
        expected = summary_prefix(name, lines, ending) + ": " + status + "\n"
        failures.equal(got, (code, expected, ""), f"{what} (file:\n{text[:3000]})")


def check_list_all(failures, seq, base):
    """-a lists every error and warning of a file as it is found, in line
    order and named by file and line, ahead of the file's summary line."""
    lines = list(base)
    lines[3] = g.index_prefix(3) + str(seq.terms[3] + 2) + " = " + g.factor_text(seq.factors[3])
    k = first_line(seq, lambda f: len(f) >= 2, start=7)
    f = seq.factors[k]
    lines[k] = g.index_prefix(k) + str(seq.terms[k]) + " = " + g.factor_text(list(reversed(f)))
    # A wrong index is out of step with both neighbours.
    lines[k + 5] = g.index_prefix(k + 7) + lines[k + 5][9:]
    code, out, _ = run_check(failures, {"x.elf": crlf(lines)}, "-a", "x.elf", what="-a")
    first = (f"error in line 4: the term does not follow from the previous one, expected {shown(seq.terms[3])}"
             " (4 errors)")
    summary = summary_prefix("x.elf", lines, "limit") + ": " + first
    expected = [
        f"x.elf: line 4: error: the term does not follow from the previous one, expected {shown(seq.terms[3])}",
        f"x.elf: line 4: error: the factors multiply to {shown(seq.terms[3])}, not to the term",
        f"x.elf: line {k + 1}: warning: the factors are not in ascending order: {f[-2][0]} after {f[-1][0]}",
        f"x.elf: line {k + 6}: error: index {k + 7}, expected {k + 5}",
        f"x.elf: line {k + 7}: error: index {k + 6}, expected {k + 8}",
        summary,
    ]
    failures.equal((code, out), (1, "\n".join(expected) + "\n"), "-a lists every problem")
    code, out2, _ = run_check(failures, {"x.elf": crlf(lines)}, "x.elf", what="without -a")
    failures.equal(out2, summary + "\n", "without -a only the summary line")


# ---------------------------------------------------------------------------
# seqgrow's output.

def check_seqgrow_output(failures, title, files, params, limit):
    """Expands the files with seqgrow, then checks every .elf of the
    directory with seqcheck: all pass, with the oracle's counts and endings."""
    order = c.expansion_order(files, params)
    expected = {f.name: g.expected_seqgrow(f.seq, f.alq, limit) for f in order}
    seqs = {f.name: f.seq for f in order}
    with harness.Scratch() as s:
        c.write_files(s, files)
        code, _, err = s.run(harness.SEQGROW, *params, timeout=900)
        failures.check(code == 0, f"[{title}] seqgrow exit {code}: {err[:500]}")
        code, out, err = s.run(SEQCHECK, timeout=900)
    failures.equal((code, err), (0, ""), f"[{title}] seqcheck exit code and stderr")
    got = {line.split(".elf: ", 1)[0]: line for line in out.splitlines()}
    names = sorted(expected, key=g.natural_key)
    failures.equal(sorted(got, key=g.natural_key), names, f"[{title}] files checked")
    passed = 0
    for name in names:
        e = expected[name]
        want = summary_prefix(name + ".elf", e.elf_lines, ending_words(e, seqs[name])) + ": ok"
        passed += failures.equal(got.get(name), want, f"[{title}] {name}.elf ({seqs[name].start})")
    print(f"[{title}] {passed} of {len(names)} .elf files passed")


# ---------------------------------------------------------------------------
# Terms of up to 2^1024, and downloads.

def small_factors(n, bound=TRIAL_BOUND):
    """The prime factors of n below the bound, and the cofactor they leave."""
    factors = []
    d = 2
    while d < bound and d * d <= n:
        e = 0
        while n % d == 0:
            n //= d
            e += 1
        if e:
            factors.append((d, e))
        d += 1 if d == 2 else 2
    return factors, n


def partial_words(cofactor, composite):
    kind = "composite" if composite else "probable prime"
    return f"open (last term partly factored, {kind} cofactor of {counted(len(str(cofactor)), 'digit')})"


def check_cases(failures, name, cases):
    for what, lines, code, ending, status in cases:
        got = run_check(failures, {name: crlf(lines)}, name, what=what)
        failures.equal(got, (code, summary_prefix(name, lines, ending) + ": " + status + "\n", ""),
                       f"{what} (file:\n{crlf(lines)[:3000]})")


def check_full_range(failures):
    """Terms 2^3 * 3 * p * q of 150 to 300 digits, their primes from GP: the
    successor on a closing line, off by one, and partly factored on the last
    line, as a download has it; then the bound 2^1024."""
    sizes = (150, 200, 250, 300)
    halves = [(d - 2) // 2 for d in sizes]
    primes = g.gp_values([x for h in halves for x in (f"nextprime(3*10^{h})", f"nextprime(10^{h})")])
    successors = []
    for i in range(len(sizes)):
        q, p = primes[2 * i], primes[2 * i + 1]
        factors = [(2, 3), (3, 1), (p, 1), (q, 1)]
        n = 24 * q * p
        successors.append((factors, n, g.sigma(factors) - n))
    partial = [small_factors(s) for _, _, s in successors]
    composite = g.gp_values([f"!ispseudoprime({c})" for _, c in partial])
    cases = []
    for d, (factors, n, succ), (known, cofactor), comp in zip(sizes, successors, partial, composite):
        term = g.index_prefix(0) + f"{n} = " + g.factor_text(factors)
        cases += [
            (f"{d} digits: the successor", [term, g.index_prefix(1) + str(succ)], 0, "limit", "ok"),
            (f"{d} digits: the successor off by one", [term, g.index_prefix(1) + str(succ + 1)], 1, "limit",
             f"error in line 2: the term does not follow from the previous one, expected {shown(succ)}"),
            (f"{d} digits: p q as one factor", [g.index_prefix(0) + f"{n} = 2^3 * 3 * {factors[2][0] * factors[3][0]}"],
             1, "open", f"error in line 1: the factor {shown(factors[2][0] * factors[3][0])} is not prime"),
            (f"{d} digits: the successor partly factored", [term, g.index_prefix(1) + f"{succ} = " + g.factor_text(known)],
             0, partial_words(cofactor, comp), "ok"),
        ]
    top = 3 << (SLOT_BITS - 2)
    top_next = g.sigma([(2, SLOT_BITS - 2), (3, 1)]) - top
    top_line = g.index_prefix(0) + f"{top} = 2^{SLOT_BITS - 2} * 3"
    bound = 1 << SLOT_BITS
    cases += [
        ("below 2^1024, its successor beyond it on a closing line", [top_line, g.index_prefix(1) + str(top_next)], 0,
         "limit", "ok"),
        ("the term 2^1024", [top_line, g.index_prefix(1) + f"{bound} = 2^{SLOT_BITS}"], 1, "open",
         f"error in line 2: a term of {len(str(bound))} digits, at or above 2^1024"),
        ("a factor 2^1024", [g.index_prefix(0) + f"6 = 2 * {bound}"], 1, "open",
         f"error in line 1: a factor of {len(str(bound))} digits, at or above 2^1024"),
        (f"a term of {HUGE_DIGITS} digits", [g.index_prefix(0) + "9" * HUGE_DIGITS + " = 3^2 * 11"], 1, "open",
         f"error in line 1: a term of {HUGE_DIGITS} digits, at or above 2^1024"),
    ]
    check_cases(failures, "big.elf", cases)


def check_download(failures, seq):
    """A sequence as the factor database gives it: other spacing, and a last
    line with only the factors known so far, or only index and term."""
    def line(i, factors):
        return f"{i} .   {seq.terms[i]} = " + g.factor_text(factors)

    k = next(i for i in range(20, len(seq.terms) - 1)
             if len(seq.factors[i]) >= 3 and seq.factors[i][-1][1] == 1 and seq.factors[i][-2][1] == 1
             and seq.factors[i][-2][0] > TRIAL_BOUND)
    head = [line(i, seq.factors[i]) for i in range(k)]
    f = seq.factors[k]
    known, lost = f[:-2], f[-2][0] * f[-1][0]
    wrong = known[:-1] + [(known[-1][0], known[-1][1] + 1)] if known[-1][0] != 2 else known + [(3, 1)]
    cases = [
        ("a partly factored last line", head + [line(k, known)], 0, partial_words(lost, True), "ok"),
        ("the same inside the file", head + [line(k, known), line(k + 1, seq.factors[k + 1])], 1, "open",
         f"error in line {k + 1}: the factors multiply to {shown(seq.terms[k] // lost)}, not to the term"),
        ("a last line whose factors do not divide its term", head + [line(k, wrong)], 1, "open",
         f"error in line {k + 1}: the factors multiply to {shown(product(wrong))}"
         ", not to the term"),
        ("a last line with index and term", head + [f"{k} .   {seq.terms[k]}"], 0, "limit", "ok"),
        ("a last line with index, term and '='", head + [f"{k} .   {seq.terms[k]} ="], 0, "unfinished", "ok"),
    ]
    check_cases(failures, f"{seq.start}.elf", cases)


def product(factors):
    result = 1
    for p, e in factors:
        result *= p ** e
    return result


# ---------------------------------------------------------------------------
# Command line, exit codes, the directory search.

def check_front_door(failures):
    ten = crlf([" 0 .     10 = 2 * 5", " 1 .     8 = 2^3", " 2 .     7 = 7"])
    bad = crlf([" 0 .     10 = 2 * 5", " 1 .     9 = 3^2"])
    ok10 = "10.elf: 3 terms, last index 2, 1 digit, ends in 1: ok\n"

    code, out, err = run_check(failures, {}, "--version", what="--version")
    failures.equal((code, out, err), (0, "seqcheck 1.0.0\n", ""), "--version")
    for option in ("-h", "--help"):
        code, out, err = run_check(failures, {}, option, what=option)
        failures.check(code == 0 and "Usage:" in out and "seqcheck [-a] [-q] [-j N] [--format=tsv|json] [FILE.elf...]" in out
                       and "Exit codes:" in out and err == "",
                       f"{option}: exit {code}, {out[:200]!r} {err!r}")
    code, out, err = run_check(failures, {}, "-x", "10.elf", what="-x")
    failures.equal((code, out), (64, ""), "unknown option: exit code 64, nothing checked")
    failures.check("unknown option -x" in err and "Usage: seqcheck" in err, f"unknown option: stderr {err!r}")

    # A name without .elf stands for the .elf file; "--" ends the options,
    # and so does the first file: an option behind it is a file name.
    code, out, _ = run_check(failures, {"10.elf": ten, "-a.elf": ten}, "--", "-a.elf", "10", what="names")
    failures.equal((code, out), (0, ok10.replace("10.elf", "-a.elf") + ok10), "-- -a.elf 10")
    code, out, _ = run_check(failures, {"10.elf": ten, "-a.elf": ten}, "10", "-a", what="option behind a file")
    failures.equal((code, out), (0, ok10 + ok10.replace("10.elf", "-a.elf")), "10 -a: -a names -a.elf")

    # Exit code 1 when any file has an error; every file is reported.
    code, out, _ = run_check(failures, {"10.elf": ten, "9.elf": bad}, "9.elf", "10.elf", what="mixed")
    failures.equal((code, out), (1, "9.elf: 2 terms, last index 1, 1 digit, open: error in line 2: the term does "
                                    "not follow from the previous one, expected 8\n" + ok10), "one bad file of two")

    # A missing file and a directory end the run with the DOS error numbers,
    # after the files before them.
    with harness.Scratch(with_prime_table=False) as s:
        s.write("10.elf", ten)
        os.mkdir(s.path("dir.elf"))
        code, out, err = s.run(SEQCHECK, "10.elf", "missing.elf", "dir.elf")
        failures.equal((code, out), (2, ok10), "missing file: exit 2 after the file before it")
        failures.check("missing.elf" in err and "2" in err, f"missing file: stderr {err!r}")
        code, out, err = s.run(SEQCHECK, "dir.elf")
        failures.equal((code, out), (5, ""), "directory named: exit 5")
        failures.check("dir.elf" in err, f"directory named: stderr {err!r}")
        code, out, err = s.run(SEQCHECK, "nodir/x.elf")
        failures.equal(code, 3, "file in a missing directory: exit 3")

        # The search: natural order, any letter case of the extension,
        # directories left out.
        s.write("2.ELF", crlf([" 0 .     2 = 2"]))
        s.write("100.Elf", crlf([" 0 .     100 = 2^2 * 5^2"]))
        s.write("notes.txt", "1 2 3")
        code, out, err = s.run(SEQCHECK)
        failures.equal((code, out, err), (0, "2.ELF: 1 term, last index 0, 1 digit, ends in 1: ok\n" + ok10 +
                                          "100.Elf: 1 term, last index 0, 3 digits, open: ok\n", ""),
                       "every .elf here, in natural order")

    code, out, err = run_check(failures, {"a.txt": "x"}, what="no .elf")
    failures.equal((code, out), (0, ""), "no .elf files: exit 0, no output")
    failures.check("no .elf files" in err, f"no .elf files: stderr {err!r}")



# ---------------------------------------------------------------------------
# Records for scripts, and memory.

FIELDS = ["file", "verdict", "lines", "terms", "last_index", "digits", "ending", "cycle_value", "errors", "warnings",
          "error_line", "error", "warning_line", "warning"]


def check_formats(failures):
    """--format=tsv and --format=json give one record per file with the
    summary's values; JSON Lines parse back with the json module, TSV by its
    header; odd file names stay one field."""
    files = {
        "10.elf": crlf([" 0 .     10 = 2 * 5", " 1 .     8 = 2^3", " 2 .     7 = 7"]),
        "9.elf": crlf([" 0 .     10 = 2 * 5", "", " 1 .     9 = 3^2", " 2 .     4 = 2^2"]),
        "1064.elf": crlf([" 0 .     1064 = 2^3 * 19 * 7", " 1 .     1336 = 2^3 * 167", " 2 .     1184"]),
        "0.elf": "\r\n",
        'a\tb "q"\\\xe9.elf': crlf([" 0 .     7 = 7"]),
    }
    names = list(files)
    want = [
        {"file": "10.elf", "verdict": "ok", "lines": 3, "terms": 3, "last_index": 2, "digits": 1, "ending": "one",
         "cycle_value": None, "errors": 0, "warnings": 0, "error_line": None, "error": None, "warning_line": None,
         "warning": None},
        {"file": "9.elf", "verdict": "error", "lines": 4, "terms": 3, "last_index": 2, "digits": 1, "ending": "open",
         "cycle_value": None, "errors": 1, "warnings": 0, "error_line": 3,
         "error": "the term does not follow from the previous one, expected 8", "warning_line": None, "warning": None},
        {"file": "1064.elf", "verdict": "ok", "lines": 3, "terms": 3, "last_index": 2, "digits": 4, "ending": "cycle",
         "cycle_value": "1184", "errors": 0, "warnings": 1, "error_line": None, "error": None, "warning_line": 1,
         "warning": "the factors are not in ascending order: 7 after 19"},
        {"file": "0.elf", "verdict": "ok", "lines": 1, "terms": 0, "last_index": None, "digits": 0, "ending": "empty",
         "cycle_value": None, "errors": 0, "warnings": 0, "error_line": None, "error": None, "warning_line": None,
         "warning": None},
        {"file": 'a\tb "q"\\\xe9.elf', "verdict": "ok", "lines": 1, "terms": 1, "last_index": 0, "digits": 1,
         "ending": "one", "cycle_value": None, "errors": 0, "warnings": 0, "error_line": None, "error": None,
         "warning_line": None, "warning": None},
    ]
    with harness.Scratch(with_prime_table=False) as s:
        for name, text in files.items():
            with open(os.path.join(s.dir.encode(), name.encode("latin-1")), "wb") as f:
                f.write(text.encode())
        args = [n.encode("latin-1") for n in names]
        proc = subprocess.run([SEQCHECK, "--format=json", *args], cwd=s.dir, capture_output=True, timeout=60)
        failures.equal((proc.returncode, proc.stderr), (1, b""), "--format=json: exit code and stderr")
        got = [json.loads(line) for line in proc.stdout.decode("utf-8").splitlines()]
        failures.equal([list(r) for r in got], [FIELDS] * len(want), "--format=json: the fields in order")
        failures.equal(got, want, "--format=json: the records")

        proc = subprocess.run([SEQCHECK, "--format", "tsv", *args], cwd=s.dir, capture_output=True, timeout=60)
        rows = [line.split("\t") for line in proc.stdout.decode("latin-1").split("\n")[:-1]]
        failures.equal((proc.returncode, rows[0]), (1, FIELDS), "--format tsv: exit code and header")

        def tsv_value(field, value):
            if value is None:
                return ""
            text = str(value)
            if field == "file":
                text = text.replace("\\", "\\\\").replace("\t", "\\t")
            return text
        failures.equal(rows[1:], [[tsv_value(k, r[k]) for k in FIELDS] for r in want], "--format tsv: the rows")

    for args, what in ((["--format=xml", "x.elf"], "an unknown format"), (["-a", "--format=json", "x.elf"], "-a with a format"),
                       (["--format"], "a format option without its value")):
        code, out, err = run_check(failures, {"x.elf": files["10.elf"]}, *args, what=what)
        failures.check(code == 64 and out == "" and "Usage: seqcheck" in err, f"{what}: exit {code}, {out!r} {err!r}")


def sanitized_build():
    """Whether the programs are built with the sanitizers, which need more
    address space than a memory limit leaves."""
    cache = os.path.join(harness.BIN_DIR, "..", "CMakeCache.txt")
    try:
        with open(cache) as f:
            return "SEQTOOLS_SANITIZE:BOOL=ON" in f.read()
    except OSError:
        return False


MEMORY_LIMIT = 16 << 20  # address space for the checks under a limit
BAD_LINES = 100000
MAX_EXTRA_KIB = 4096  # what a run with many errors may need beyond --version
HUGE_LINE_BYTES = 40 << 20


def run_limited(directory, *args, limit):
    """(exit code, stdout, stderr) of seqcheck run with the address space
    limited."""
    def limit_memory():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    proc = subprocess.Popen([SEQCHECK, *args], cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            preexec_fn=limit_memory)
    out, err = proc.communicate(timeout=300)
    return proc.returncode, out.decode("latin-1"), err.decode("latin-1")


def max_rss_kib(directory, *args):
    """(exit code, max RSS in KiB) of seqcheck run without a limit. The
    preexec_fn makes it a forked child in every Python, so that the figure
    always includes the same share of the test's own pages."""
    proc = subprocess.Popen([SEQCHECK, *args], cwd=directory, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            preexec_fn=lambda: None)
    _, status, usage = os.wait4(proc.pid, 0)
    return os.waitstatus_to_exitcode(status), usage.ru_maxrss


def check_bounded_memory(failures):
    """A file of 10^5 bad lines is checked within a small memory limit, with
    and without -a, and needs no more memory than --version; memory that runs
    out anyway ends the run with error 203 and a message naming the file."""
    if sanitized_build():
        print("memory limits skipped: the sanitizers need more address space")
        return
    with harness.Scratch(with_prime_table=False) as s:
        s.write("bad.elf", "".join(f" {i} .     7 = 2 * 3\r\n" for i in range(BAD_LINES)))
        s.write("huge.elf", " 0 .     " + "7" * HUGE_LINE_BYTES + " = 7\r\n")
        errors = BAD_LINES + BAD_LINES - 65536  # every product, and the indexes above 65536
        summary = (f"bad.elf: {BAD_LINES} terms, last index {BAD_LINES - 1}, 1 digit, open: error in line 1: "
                   f"the factors multiply to 6, not to the term ({errors} errors)\n")
        code, out, err = run_limited(s.dir, "bad.elf", limit=MEMORY_LIMIT)
        failures.equal((code, out, err), (1, summary, ""), "10^5 bad lines under a memory limit")
        code, out, err = run_limited(s.dir, "-a", "bad.elf", limit=MEMORY_LIMIT)
        lines = out.splitlines()
        failures.equal((code, len(lines), lines[-1] + "\n" if lines else "", err), (1, errors + 1, summary, ""),
                       "10^5 bad lines with -a under a memory limit")
        failures.equal(lines[:2], ["bad.elf: line 1: error: the factors multiply to 6, not to the term",
                                   "bad.elf: line 2: error: the factors multiply to 6, not to the term"],
                       "-a: the first problems")
        _, base = max_rss_kib(s.dir, "--version")
        for args in (["bad.elf"], ["-a", "bad.elf"]):
            code, rss = max_rss_kib(s.dir, *args)
            failures.check(code == 1 and rss <= base + MAX_EXTRA_KIB,
                           f"{args}: exit {code}, max RSS {rss} KiB, {base} KiB for --version")
        code, out, err = run_limited(s.dir, "bad.elf", "huge.elf", limit=MEMORY_LIMIT)
        failures.equal((code, out, err), (203, summary, "Run-time error 203: huge.elf: out of memory\n"),
                       "memory runs out: error 203 after the files before")


def main():
    failures = harness.Failures()
    cases = c.case_sequences()
    by_start = {q.start: q for q in cases.growers}

    # GP-made sequences in every dialect.
    for start, limit in ((276, LIMIT_30), (552, LIMIT_30)):
        seq = g.gp_sequence(start, limit)
        e = g.expected_seqgrow(seq, g.alq_bytes(seq), limit)
        check_dialects(failures, f"{start}.elf", e.elf_lines, "limit")
    for seq in cases.terminating:
        e = g.expected_seqgrow(seq, g.alq_bytes(seq), g.DEFAULT_LIMIT)
        if 1 < len(e.elf_lines) < 1000:
            check_dialects(failures, f"{seq.start}.elf", e.elf_lines, ending_words(e, seq))

    # Single faults, each on its line with its message.
    seq552 = g.gp_sequence(552, LIMIT_30)
    e552 = g.expected_seqgrow(seq552, g.alq_bytes(seq552), LIMIT_30)
    check_faults(failures, fault_table(seq552, e552.elf_lines, by_start[564]), "552.elf", "limit")
    check_faults(failures, big_fault_rows(cases.big_values, cases.big), "big.elf", "open")
    check_list_all(failures, seq552, e552.elf_lines)

    check_full_range(failures)
    check_download(failures, seq552)
    check_front_door(failures)
    check_formats(failures)
    check_bounded_memory(failures)

    # seqgrow's .elf files always pass.
    low, high = c.INTERVAL
    check_seqgrow_output(failures, "growers, limit 10^40", [c.rule_file(q) for q in cases.growers],
                         [low, high, 1, c.LIMIT_EXPONENT], 10 ** c.LIMIT_EXPONENT)
    check_seqgrow_output(failures, "terminating, default limit", [c.rule_file(q) for q in cases.terminating],
                         [], g.DEFAULT_LIMIT)
    trunc_files = [c.rule_file(q, upto=k) for q, k in cases.truncated]
    for n, group in enumerate(c.unique_groups(trunc_files)):
        check_seqgrow_output(failures, f"truncated .alq, group {n + 1}", group,
                             [low, high, 1, c.LIMIT_EXPONENT], 10 ** c.LIMIT_EXPONENT)
    big_files = [c.rule_file(q) for name, q in cases.big.items() if name != "two_large_primes"]
    big_files.append(c.rule_file(cases.big_unguided["two_large_primes"], upto=-1))
    check_seqgrow_output(failures, "near 10^144", big_files, [], g.DEFAULT_LIMIT)
    failures.finish()


if __name__ == "__main__":
    main()
