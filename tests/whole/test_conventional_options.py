"""The conventional options of seqgrow, seqpack and seqcheck: -h and --help
show the help text followed by the options and the exit codes, --version
the name and version, and they touch nothing: no prime table is read or
written and seqstat.dat is left alone. Options come before the parameters:
"--" ends them, "-" followed by a digit or "$" is a parameter, and an
unknown option is a usage error (exit 64)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import BIN_DIR, PRIME_TABLE_GREETING, SEQGROW, SEQPACK, Failures, Scratch  # noqa: E402

SEQCHECK = os.path.join(BIN_DIR, "seqcheck")

SEQPACK_HELP = [
    "",
    "",
    "SEQPACK: a utility for compacting Aliquot Sequences.",
    "Reads text files in .ELF format (a line for each term of the sequence",
    "with the index, the term and its factorization), checks that the factors",
    'of each line multiply to the term and stores the "difficult factors" in',
    "a file with the same name but extension .ALQ, from which SEQGROW",
    "regenerates the sequence. The difficult factors are the prime factors",
    "above 256 except the largest of a term when it occurs only once.",
    "",
    "Examples:",
    "",
    "   SEQPACK             All .ELF files in the current directory whose names",
    "                       (start values) lie in 0 .. 100000000",
    "",
    "   SEQPACK -h          This text (also --help)",
    "",
    "   SEQPACK --version   The program's name and version",
    "",
    "   SEQPACK 564         A single sequence",
    "",
    "   SEQPACK 1000 2000   All .ELF files in the current directory whose names",
    "                       (start values) lie in an interval",
]
TEN_ELF = " 0 .     10 = 2 * 5\r\n 1 .     8 = 2^3\r\n 2 .     7 = 7\r\n"
# Stores 1009 at term 0.
RECORD_ELF = " 0 .     1018081 = 1009^2\r\n"
RECORD_ALQ = bytes([0x01, 0x00, 0xF1, 0x03])
SEQSTAT_BEFORE = b"an earlier summary\r\n"


def project_version():
    with open(os.path.join(os.path.dirname(os.path.abspath(BIN_DIR)), "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("CMAKE_PROJECT_VERSION:"):
                return line.rstrip("\n").split("=", 1)[1]
    raise RuntimeError("no CMAKE_PROJECT_VERSION in CMakeCache.txt")


def lines(text_lines):
    return "".join(line + "\n" for line in text_lines)


def check_option(f, program, option, expected):
    """The option alone: its text, exit 0, and the directory as it was (no
    primetab.bin there, so reading the table would have written one).
    `expected` is the whole output, or a function that judges it."""
    name = os.path.basename(program)
    with Scratch(with_prime_table=False) as s:
        s.write("seqstat.dat", SEQSTAT_BEFORE)
        s.write("10.alq", b"")
        s.write("10.elf", TEN_ELF)
        code, out, err = s.run(program, option)
        if callable(expected):
            f.check(code == 0 and err == "" and expected(out), f"{name} {option}: exit {code}, {out!r} {err!r}")
        else:
            f.equal((code, out, err), (0, expected, ""), f"{name} {option}")
        f.equal(sorted(os.listdir(s.dir)), ["10.alq", "10.elf", "seqstat.dat"],
                f"{name} {option}: the files afterwards")
        f.equal(s.read("seqstat.dat"), SEQSTAT_BEFORE, f"{name} {option}: seqstat.dat kept")
        f.equal(s.read("10.alq"), b"", f"{name} {option}: 10.alq kept")
    return out


def seqgrow_help():
    """The help text of "seqgrow ?", without the prime table's greeting."""
    with Scratch() as s:
        code, out, _ = s.run(SEQGROW, "?")
    assert code == 0 and out.startswith(PRIME_TABLE_GREETING), out
    return out[len(PRIME_TABLE_GREETING):]


def exit_table(out):
    """The help text from its table of exit codes on."""
    return out[out.find("Exit codes:"):]


def check_help(f, help_text):
    """-h and --help: the designed text, the options, the exit codes; the
    table of exit codes the same in all three programs."""
    seqgrow_options = ("-a, --append", "-q, --quiet", "-h, --help", "--version", "--  ")
    tables = []
    for option in ("-h", "--help"):
        out = check_option(f, SEQGROW, option,
                           lambda o: o.startswith(help_text) and all(x in o for x in seqgrow_options))
        tables.append(exit_table(out))
        out = check_option(f, SEQPACK, option,
                           lambda o: o.startswith(lines(SEQPACK_HELP)) and "-q, --quiet" in o)
        tables.append(exit_table(out))
        out = check_option(f, SEQCHECK, option, lambda o: "-q, --quiet" in o and "   -a  " in o)
        tables.append(exit_table(out))
    f.check("Exit codes:" in tables[0] and "   64  " in tables[0] and "   66  " in tables[0],
            f"the exit-code table: {tables[0]!r}")
    f.check(all(t == tables[0] for t in tables), "the exit-code table is the same in every program")


def main():
    f = Failures()
    version = project_version()
    help_text = seqgrow_help()
    f.check(help_text.startswith("\n\nSEQGROW: a utility") and help_text.count("\n") == 23,
            f"the help text of seqgrow ?: {help_text!r}")
    check_help(f, help_text)
    check_option(f, SEQGROW, "--version", f"seqgrow {version}\n")
    check_option(f, SEQPACK, "--version", f"seqpack {version}\n")
    # Help and version win over the rest of the line.
    check_option(f, SEQGROW, "-qh", lambda o: o.startswith(help_text))
    for program in (SEQGROW, SEQPACK):
        with Scratch(with_prime_table=False) as s:
            code, out, _ = s.run(program, "--version", "1", "2", "3")
            f.equal((code, out), (0, f"{os.path.basename(program)} {version}\n"), f"{program} --version 1 2 3")

    # Usage problems: exit 64, a line naming the option on stderr, nothing
    # read or written.
    for program in (SEQGROW, SEQPACK):
        name = os.path.basename(program)
        for args, problem in ((["-H"], "unknown option -H"), (["--Help"], "unknown option --Help"),
                              (["--version=1"], "option --version takes no value"),
                              (["--help "], "unknown option --help "), (["-x", "10"], "unknown option -x"),
                              (["-qz"], "unknown option -z in -qz")):
            with Scratch(with_prime_table=False) as s:
                s.write("seqstat.dat", SEQSTAT_BEFORE)
                code, out, err = s.run(program, *args)
                f.equal((code, out), (64, ""), f"{name} {args}: usage error")
                f.check(err.startswith(f"{name}: {problem}\nUsage: {name} ") and f"Try '{name} --help'" in err,
                        f"{name} {args}: stderr {err!r}")
                f.equal(sorted(os.listdir(s.dir)), ["seqstat.dat"], f"{name} {args}: nothing created")
                f.equal(s.read("seqstat.dat"), SEQSTAT_BEFORE, f"{name} {args}: seqstat.dat kept")

    # seqgrow: a '-' with a digit or '$' is a parameter, "--" ends the
    # options, and behind the first parameter every word is one.
    with Scratch() as s:
        s.write("10.alq", b"")
        for args in (["-5", "10"], ["-$5", "10"], ["--", "-5", "10"], ["-q", "--", "-5", "10"]):
            code, out, _ = s.run(SEQGROW, *args)
            f.equal((code, s.read("10.elf").decode()), (0, TEN_ELF), f"seqgrow {args}: the interval -5 .. 10")
            os.remove(s.path("10.elf"))
        code, out, _ = s.run(SEQGROW, "10", "-q")
        f.equal((code, out), (64, PRIME_TABLE_GREETING + "Illegal parameter\n"), "seqgrow 10 -q: -q is a bound")
        code, out, _ = s.run(SEQGROW, "-")
        f.equal((code, out), (66, PRIME_TABLE_GREETING + "Sequence not found\n"), "seqgrow -: a name")
        code, out, _ = s.run(SEQGROW, "--")
        f.check(code == 0 and s.exists("10.elf"), "seqgrow --: no parameters, every sequence")

    # seqpack: the same rule.
    with Scratch() as s:
        s.write("10.elf", TEN_ELF)
        code, out, _ = s.run(SEQPACK, "-5", "10")
        f.equal((code, out, s.exists("10.alq")), (0, PRIME_TABLE_GREETING + "\n10 : 2  \n", True),
                "seqpack -5 10: the interval -5 .. 10")
    with Scratch() as s:
        s.write("7.elf", RECORD_ELF)
        code, out, err = s.run(SEQPACK, "--", "7")
        f.equal((code, out, err), (0, PRIME_TABLE_GREETING + "\n7 : 0  \n", ""), "seqpack -- 7: converts 7.elf")
        f.equal(s.read("7.alq"), RECORD_ALQ, "seqpack -- 7: 7.alq")
    f.finish()


if __name__ == "__main__":
    main()
