"""seqpack's command line: which .elf files are converted, in which order,
and what the screen shows around each conversion."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import PRIME_TABLE_GREETING, SEQPACK, Failures, Scratch  # noqa: E402

# Term 0 stores nothing, term 2 stores 257, term 3 stores 65539 and
# 4294967311: 18 bytes.
WORKED_ELF = (" 0 .     3630 = 2 * 3 * 5 * 11^2\r\n"
              " 1 .     6 = 2 * 3\r\n"
              " 2 .     3404139551090868 = 2^2 * 3 * 257^2 * 4294967311\r\n"
              " 3 .     2417962336582972332967238 = 2 * 65539 * 4294967311^2\r\n")
WORKED_ALQ = bytes([0x21, 0x00, 0x01, 0x01, 0x32, 0x00, 0x03, 0x00, 0x01,
                    0x00, 0x33, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x01, 0x00])
# The sequence of 1064 ends in the cycle value 1184: its closing line has no
# factorization, which the last line of a file may lack.
CYCLE_ELF = " 0 .     1064 = 2^3 * 7 * 19\r\n 1 .     1336 = 2^3 * 167\r\n 2 .     1184\r\n"
# One line that stores 1009 at term 0.
ONE_RECORD_ELF = " 0 .     1018081 = 1009^2\r\n"
ONE_RECORD_ALQ = bytes([0x01, 0x00, 0xF1, 0x03])
SKIPPED_TEST = "Sequence TEST skipped: its name is no start value.\n"


def directory_files(scratch):
    return sorted(n for n in os.listdir(scratch.dir) if n != "primetab.bin")


def populated():
    s = Scratch()
    s.write("564.ELF", WORKED_ELF)          # found although the extension is upper case
    s.write("1064.elf", CYCLE_ELF)
    s.write("TEST.elf", ONE_RECORD_ELF)     # not a number: skipped with a line
    s.write("12345678.elf", ONE_RECORD_ELF)
    s.write("123456789.elf", ONE_RECORD_ELF)  # beyond the default upper bound
    s.write("564.txt", "not an .elf")
    return s


def main():
    f = Failures()

    # No parameter: every .elf with a start value in 0 .. 100000000, in
    # natural order (564 before 1064), each .alq next to it in lower case.
    with populated() as s:
        code, out, err = s.run(SEQPACK)
        f.equal(code, 0, "no parameter: exit code")
        # 1064's closing line (1184, no factorization) is its last line: no
        # fault, no message.
        f.equal(out, PRIME_TABLE_GREETING + "\n564 : 3  \n1064 : 2  \n"
                + "12345678 : 0  \n" + SKIPPED_TEST, "no parameter: screen")
        f.equal(err, "", "no parameter: stderr")
        f.equal(s.read("564.alq"), WORKED_ALQ, "no parameter: 564.alq from 564.ELF")
        f.equal(s.read("1064.alq"), b"", "no parameter: 1064.alq is empty")
        f.equal(s.read("12345678.alq"), ONE_RECORD_ALQ, "no parameter: 12345678.alq")
        f.check(not s.exists("123456789.alq"), "no parameter: 123456789 lies outside the interval")
        f.equal(directory_files(s), ["1064.alq", "1064.elf", "12345678.alq", "12345678.elf",
                                     "123456789.elf", "564.ELF", "564.alq", "564.txt",
                                     "TEST.elf"], "no parameter: files afterwards")

    # One parameter: that file alone, whatever its value, used whole.
    with populated() as s:
        code, out, err = s.run(SEQPACK, "123456789")
        f.equal((code, out), (0, PRIME_TABLE_GREETING + "\n123456789 : 0  \n"), "one parameter: screen")
        f.equal(s.read("123456789.alq"), ONE_RECORD_ALQ, "one parameter: its .alq")
        f.equal([n for n in directory_files(s) if n.endswith(".alq")], ["123456789.alq"],
                "one parameter: nothing else converted")
    with populated() as s:
        code, out, _ = s.run(SEQPACK, "TEST")
        f.equal((code, out), (66, PRIME_TABLE_GREETING + "\n" + SKIPPED_TEST), "one parameter TEST: skipped")
        f.check(not s.exists("TEST.alq"), "one parameter TEST: nothing written")

    # Two parameters: the interval, both bounds inclusive. A name that is no
    # number lies in no interval: its line comes whatever the bounds.
    interval_cases = [
        (("1", "1000"), ["564"]),
        (("564", "1064"), ["564", "1064"]),
        (("-5", "0"), []),
        (("$A", "$2000"), ["564", "1064"]),                  # hexadecimal bounds
        (("123456780", "123456789"), ["123456789"]),         # used whole, not cut to 8
        (("1000", "500"), []),                               # lower above upper
        (("-2147483647", "2147483647"), ["564", "1064", "12345678", "123456789"]),
    ]
    for args, converted in interval_cases:
        with populated() as s:
            code, out, err = s.run(SEQPACK, *args)
            f.equal(code, 0, f"interval {args}: exit code")
            names = [n[:-4] for n in directory_files(s) if n.endswith(".alq")]
            f.equal(sorted(names), sorted(converted), f"interval {args}: converted")
            lines = [line.split(" : ")[0] for line in out.splitlines() if " : " in line]
            f.equal(lines, converted, f"interval {args}: screen order")
            f.check(out.startswith(PRIME_TABLE_GREETING + "\n") and out.endswith(SKIPPED_TEST),
                    f"interval {args}: the empty line first, the line of TEST last")

    # A bound that is not a signed 32-bit number: "Illegal parameter",
    # exit 64, nothing converted; so for more than two parameters.
    for args in [("10", "20x"), ("x", "20"), ("1", "2147483648"), ("", "5"), ("1 000", "5"), ("0", "564", "x")]:
        with populated() as s:
            code, out, err = s.run(SEQPACK, *args)
            message = "Illegal parameter" if len(args) == 2 else "Illegal number of parameters. Program stopped."
            f.equal((code, out), (64, PRIME_TABLE_GREETING + message + "\n"), f"illegal {args}")
            f.check(not any(n.endswith(".alq") for n in directory_files(s)), f"illegal {args}: nothing converted")

    # No .elf in the directory: only the empty line.
    with Scratch() as s:
        code, out, err = s.run(SEQPACK)
        f.equal((code, out, err), (0, PRIME_TABLE_GREETING + "\n", ""), "empty directory")

    f.finish()


if __name__ == "__main__":
    main()
