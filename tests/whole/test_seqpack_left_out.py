"""seqpack never loses lines silently: a run that left out lines it should
have stored ends with one count line per such file and exit code 65. An
orderly run, downloads whose last line is unfinished included, ends with 0."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import PRIME_TABLE_GREETING, SEQPACK, Failures, Scratch  # noqa: E402

LEFT_OUT = 65
WRONG = "   ***  Wrong factorization  --  nothing stored.\n"
TERM_TOO_BIG = "   *** E R R O R   aliquot term too big  --  nothing stored.\n"
FACTOR_TOO_BIG = "   *** E R R O R   aliquot factor too big  --  nothing stored.\n"
OUT_OF_ORDER = "   *** E R R O R   aliquot index out of order  --  no further factors stored.\n"


def line(index, term, factors=None):
    """An .elf line; factors None gives a line with only index and term."""
    text = f" {index} .{' ' * (6 - len(str(index)))}{term}"
    return text + ("" if factors is None else f" = {factors}") + "\r\n"


def not_stored(elf_name, count):
    return f"   *** {elf_name}: {count} line{'s' if count != 1 else ''} not stored.\n"


def download_elf(cofactor):
    """A download of an unfinished sequence: the last line lists only the
    factors known so far, 2 * 3 * 7 * 3187, and leaves out `cofactor`."""
    return (line(0, 564, "2^2 * 3 * 47") + line(1, 1018081, "1009^2")
            + line(2, 2 * 3 * 7 * 3187 * cofactor, "2 * 3 * 7 * 3187"))


RECORD_1009_AT_1 = bytes([0x11, 0x00, 0xF1, 0x03])
RECORD_257_AT_0 = bytes([0x01, 0x00, 0x01, 0x01])

# Lines that lose records: an index that comes back stops storing, and the
# two lines behind it that have records are not stored either.
OUT_OF_ORDER_ELF = "".join(line(i, 66049, "257^2") for i in (0, 1, 1, 2, 3))
# A wrong product in the middle, a term beyond 2^1024 with its factors.
FAULTY_276_ELF = (line(0, 276, "2^2 * 3 * 23") + line(1, 396, "2^2 * 3^2 * 11")
                  + line(2, 696, "2^3 * 3 * 31") + line(3, 1104, "2^4 * 3 * 23")
                  + line(4, 1 << 1024, "2^1024") + line(5, 6, "2 * 3"))
FAULTY_276_SCREEN = ("276 : 2  \n2^3 * 3 * 31\n" + WRONG + "276 : 4  \n" + TERM_TOO_BIG + "276 : 5  \n")
TEN_ELF = line(0, 10, "2 * 5") + line(1, 8, "2^3") + line(2, 7, "7")
CYCLE_ELF = line(0, 1064, "2^3 * 7 * 19") + line(1, 1336, "2^3 * 167") + line(2, 1184)


def main():
    f = Failures()

    # A directory run: the count lines come at the end of the run, behind
    # every display line, one per file that lost lines, in the order the
    # files were converted.
    with Scratch() as s:
        s.write("10.elf", TEN_ELF)
        s.write("25.elf", OUT_OF_ORDER_ELF)
        s.write("276.elf", FAULTY_276_ELF)
        s.write("564.elf", download_elf(1000003 * 1000033))
        s.write("1064.elf", CYCLE_ELF)
        code, out, err = s.run(SEQPACK)
        f.equal((code, err), (LEFT_OUT, ""), "directory run with lost lines: exit code and stderr")
        f.equal(out, PRIME_TABLE_GREETING + "\n10 : 2  \n25 : 1  \n" + OUT_OF_ORDER + "25 : 3  \n"
                + FAULTY_276_SCREEN + "564 : 2  \n1064 : 2  \n"
                + not_stored("25.elf", 3) + not_stored("276.elf", 2),
                "directory run with lost lines: screen")
        f.equal(s.read("25.alq"), RECORD_257_AT_0 + bytes([0x11, 0x00, 0x01, 0x01]),
                "directory run: 25.alq holds the lines before the fault")
        f.equal(s.read("564.alq"), RECORD_1009_AT_1, "directory run: the download's records")

    # One named file: its count line follows its display line.
    with Scratch() as s:
        s.write("276.elf", FAULTY_276_ELF)
        code, out, err = s.run(SEQPACK, "276")
        f.equal((code, out, err), (LEFT_OUT, PRIME_TABLE_GREETING + "\n" + FAULTY_276_SCREEN
                                   + not_stored("276.elf", 2), ""), "one named file with lost lines")
        # A single lost line is counted in the singular.
        s.write("276.elf", line(0, 276, "2^2 * 3 * 23") + line(1, 396, "2^2 * 3 * 13") + line(2, 696, "2^3 * 3 * 29"))
        code, out, err = s.run(SEQPACK, "276")
        f.equal((code, out), (LEFT_OUT, PRIME_TABLE_GREETING + "\n276 : 1  \n2^2 * 3 * 13\n" + WRONG
                              + "276 : 2  \n" + not_stored("276.elf", 1)), "one lost line")
        # A wrong last line is reported, but the run is orderly: the work on
        # the sequence goes on there.
        s.write("276.elf", line(0, 276, "2^2 * 3 * 23") + line(1, 396, "2^2 * 3 * 13"))
        code, out, err = s.run(SEQPACK, "276")
        f.equal((code, out), (0, PRIME_TABLE_GREETING + "\n276 : 1  \n2^2 * 3 * 13\n" + WRONG),
                "a wrong last line")

    # Orderly runs end with 0 and no count line: complete sequences, a
    # closing line, and downloads whose last line is unfinished (part of
    # the factors, of a small or a 300-digit term; only index and term, with
    # and without '=', with and without a line end).
    orderly = {
        "10.elf": (TEN_ELF, b"", "10 : 2  \n"),
        "1064.elf": (CYCLE_ELF, b"", "1064 : 2  \n"),
        "564.elf": (download_elf(1000003 * 1000033), RECORD_1009_AT_1, "564 : 2  \n"),
        "565.elf": (download_elf(10 ** 290 + 7), RECORD_1009_AT_1, "565 : 2  \n"),
        "566.elf": (line(0, 66049, "257^2") + " 1 .     17319682 =\r\n", RECORD_257_AT_0, "566 : 1  \n"),
        "567.elf": (line(0, 66049, "257^2") + " 1 .     17319682", RECORD_257_AT_0, "567 : 1  \n"),
        "568.elf": (line(0, 66049, "257^2") + line(1, 17319682), RECORD_257_AT_0, "568 : 1  \n"),
    }
    for name, (elf, alq, screen) in orderly.items():
        with Scratch() as s:
            s.write(name, elf)
            base = name[:-len(".elf")]
            code, out, err = s.run(SEQPACK, base)
            f.equal((code, out, err), (0, PRIME_TABLE_GREETING + "\n" + screen, ""), f"orderly {name}")
            f.equal(s.read(base + ".alq"), alq, f"orderly {name}: .alq")
    with Scratch() as s:
        for name, (elf, _, _) in orderly.items():
            s.write(name, elf)
        code, out, err = s.run(SEQPACK)
        f.equal((code, err), (0, ""), "orderly directory run: exit code and stderr")
        f.check(" not stored." not in out, f"orderly directory run: no count line in {out!r}")

    # The same unfinished line where another line follows is wrong, and
    # lost.
    with Scratch() as s:
        s.write("564.elf", download_elf(1000003 * 1000033) + line(3, 6, "2 * 3"))
        code, out, _ = s.run(SEQPACK, "564")
        f.equal((code, out), (LEFT_OUT, PRIME_TABLE_GREETING + "\n564 : 2  \n2 * 3 * 7 * 3187\n" + WRONG
                              + "564 : 3  \n" + not_stored("564.elf", 1)), "an unfinished line before the last")

    # 100,000-digit numbers are refused by their length: clear messages, the
    # lines around them stored.
    with Scratch() as s:
        s.write("7.elf", line(0, "7" * 100000, "7") + line(1, 6, "2 * " + "3" * 100000)
                + line(2, 66049, "257^2"))
        code, out, err = s.run(SEQPACK, "7", timeout=60)
        f.equal((code, out, err), (LEFT_OUT, PRIME_TABLE_GREETING + "\n7 : 0  \n" + TERM_TOO_BIG + "7 : 1  \n"
                                   + FACTOR_TOO_BIG + "7 : 2  \n" + not_stored("7.elf", 2), ""),
                "100000-digit numbers")
        f.equal(s.read("7.alq"), bytes([0x21, 0x00, 0x01, 0x01]), "100000-digit numbers: the next line stored")

    f.finish()


if __name__ == "__main__":
    main()
