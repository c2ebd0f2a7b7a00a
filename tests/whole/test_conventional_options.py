"""The conventional options of seqgrow and seqpack: -h and --help show the
help text, --version the name and version. They are options only as the
sole parameter and spelled exactly so, and they touch nothing: no prime
table is read or written and seqstat.dat is left alone. Every other
parameter keeps its meaning."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import BIN_DIR, PRIME_TABLE_GREETING, SEQGROW, SEQPACK, Failures, Scratch  # noqa: E402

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
    primetab.bin there, so reading the table would have written one)."""
    name = os.path.basename(program)
    with Scratch(with_prime_table=False) as s:
        s.write("seqstat.dat", SEQSTAT_BEFORE)
        s.write("10.alq", b"")
        s.write("10.elf", TEN_ELF)
        code, out, err = s.run(program, option)
        f.equal((code, out, err), (0, expected, ""), f"{name} {option}")
        f.equal(sorted(os.listdir(s.dir)), ["10.alq", "10.elf", "seqstat.dat"],
                f"{name} {option}: the files afterwards")
        f.equal(s.read("seqstat.dat"), SEQSTAT_BEFORE, f"{name} {option}: seqstat.dat kept")
        f.equal(s.read("10.alq"), b"", f"{name} {option}: 10.alq kept")


def seqgrow_help():
    """The help text of "seqgrow ?", without the prime table's greeting."""
    with Scratch() as s:
        code, out, _ = s.run(SEQGROW, "?")
    assert code == 0 and out.startswith(PRIME_TABLE_GREETING), out
    return out[len(PRIME_TABLE_GREETING):]


def main():
    f = Failures()
    version = project_version()
    help_text = seqgrow_help()
    f.check(help_text.startswith("\n\nSEQGROW: a utility") and help_text.count("\n") == 23,
            f"the help text of seqgrow ?: {help_text!r}")
    for option in ("-h", "--help"):
        check_option(f, SEQGROW, option, help_text)
        check_option(f, SEQPACK, option, lines(SEQPACK_HELP))
    check_option(f, SEQGROW, "--version", f"seqgrow {version}\n")
    check_option(f, SEQPACK, "--version", f"seqpack {version}\n")

    # seqgrow: anything else keeps its meaning by the number of parameters.
    not_options = ["-H", "-help", "--Help", "--version=1", "-hv", "--", "-", "--help "]
    for p in not_options:
        with Scratch() as s:
            code, out, _ = s.run(SEQGROW, p)
            f.equal((code, out), (0, PRIME_TABLE_GREETING + "Sequence not found\n"),
                    f"seqgrow {p!r}: a sequence name")
            f.equal(s.read("seqstat.dat"), b"", f"seqgrow {p!r}: seqstat.dat created")
    for args in (["--help", "10"], ["10", "--version"], ["--help", "10", "1", "5"]):
        with Scratch() as s:
            s.write("10.alq", b"")
            code, out, _ = s.run(SEQGROW, *args)
            f.check(code == 0 and out.endswith("Illegal parameter\n") and "SEQGROW:" not in out,
                    f"seqgrow {args}: an interval with an illegal bound: {out!r}")
            f.check(not s.exists("10.elf"), f"seqgrow {args}: nothing expanded")
    with Scratch() as s:
        s.write("10.alq", b"")
        code, out, _ = s.run(SEQGROW, "-5", "10")
        f.equal((code, s.read("10.elf").decode()), (0, TEN_ELF), "seqgrow -5 10: the interval -5 .. 10")
    with Scratch() as s:
        code, out, _ = s.run(SEQGROW, "-h", "1", "2")
        f.equal(out, PRIME_TABLE_GREETING + "Illegal number of parameters. Program stopped.\n",
                "seqgrow -h 1 2: three parameters")

    # seqpack: a single parameter names a file, two are bounds.
    for p in ["-H", "--Help", "-x", "--"]:
        with Scratch() as s:
            s.write(p + ".elf", RECORD_ELF)
            code, out, err = s.run(SEQPACK, p)
            f.equal((code, out, err), (0, PRIME_TABLE_GREETING + f"\n{p} : 0  \n", ""),
                    f"seqpack {p!r}: converts {p}.elf")
            f.equal(s.read(p + ".alq") if s.exists(p + ".alq") else None, RECORD_ALQ,
                    f"seqpack {p!r}: {p}.alq")
    for args in (["--help", "10"], ["--version", "x", "y"]):
        with Scratch() as s:
            s.write("10.elf", TEN_ELF)
            code, out, _ = s.run(SEQPACK, *args)
            f.equal((code, out), (0, PRIME_TABLE_GREETING + "Illegal parameter\n"),
                    f"seqpack {args}: an illegal bound")
            f.check(not s.exists("10.alq"), f"seqpack {args}: nothing converted")
    with Scratch() as s:
        s.write("10.elf", TEN_ELF)
        code, out, _ = s.run(SEQPACK, "-5", "10")
        f.equal((code, out, s.exists("10.alq")), (0, PRIME_TABLE_GREETING + "\n10 : 2  \n", True),
                "seqpack -5 10: the interval -5 .. 10")
    f.finish()


if __name__ == "__main__":
    main()
