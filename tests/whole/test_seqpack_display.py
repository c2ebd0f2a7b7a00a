"""seqpack's running display and messages, with and without a terminal, and
its answer to garbage .elf content."""
import os
import pty
import random
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import PRIME_TABLE_GREETING, SEQPACK, Failures, Scratch  # noqa: E402

WRONG = "   ***  Wrong factorization  --  nothing stored.\n"
# Lines left out are counted; the count line of each such file ends the run,
# and the exit code is 65.
LEFT_OUT = 65


def not_stored(elf_name, count):
    return f"   *** {elf_name}: {count} line{'s' if count != 1 else ''} not stored.\n"


def term_line(index, factors):
    """An .elf line for the product of (prime, exponent) pairs."""
    term = 1
    for p, e in factors:
        term *= p ** e
    text = " * ".join(f"{p}^{e}" if e != 1 else str(p) for p, e in factors)
    return f" {index} .{' ' * (6 - len(str(index)))}{term} = {text}\r\n"


def elf_with_one_bad_line():
    """Lines 0 .. 7; line 3 claims 31 = 2 * 3 * 5."""
    lines = [term_line(i, [(2, 1), (3, 1), (7, i + 1)]) for i in range(8)]
    lines[3] = " 3 .     31 = 2 * 3 * 5\r\n"
    return "".join(lines)


# A terminal is redrawn at most about ten times a second.
REDRAWS_PER_SECOND = 10


def redrawn_offsets(text, name):
    """The offsets of the redraws "\r<name> : N  " in the text, in order."""
    return [int(n) for n in re.findall("\r" + re.escape(name) + r" : (\d+)  ", text)]


def check_paced_line(f, segment, name, first, last, what):
    """A display line of one stretch of lines: "<name> : " and redraws that
    begin with the first offset, end with the last, and go up."""
    offsets = redrawn_offsets(segment, name)
    rest = re.sub("\r" + re.escape(name) + r" : \d+  ", "", segment)
    f.check(offsets[:1] == [first] and offsets[-1:] == [last] and offsets == sorted(set(offsets))
            and rest in ("", name + " : "), f"{what}: redraws {offsets} in {segment!r}")


def run_on_terminal(directory, *args):
    """Runs seqpack with a pseudo-terminal as standard output."""
    master, slave = pty.openpty()
    proc = subprocess.Popen([SEQPACK, *args], cwd=directory, stdout=slave, stderr=subprocess.PIPE)
    os.close(slave)
    chunks = []
    while True:
        try:
            data = os.read(master, 65536)
        except OSError:  # the terminal is gone once the program has ended
            break
        if not data:
            break
        chunks.append(data)
    os.close(master)
    proc.wait(timeout=60)
    # The terminal turns each LF into CR LF.
    return proc.returncode, b"".join(chunks).decode("latin-1").replace("\r\n", "\n")


def main():
    f = Failures()

    # Without a terminal: no control codes; the display appears once with
    # its final value, and a message gets its own line.
    with Scratch() as s:
        s.write("564.elf", elf_with_one_bad_line())
        code, out, err = s.run(SEQPACK, "564")
        f.equal((code, err), (LEFT_OUT, ""), "one bad line: exit code and stderr")
        f.equal(out, PRIME_TABLE_GREETING + "\n564 : 3  \n2 * 3 * 5\n" + WRONG + "564 : 7  \n"
                + not_stored("564.elf", 1), "one bad line: screen without a terminal")
        f.check("\r" not in out and "\x1b" not in out, "no control codes without a terminal")

    # On a terminal: the offset is redrawn in place behind "564 : ": the
    # first at once, the latest before a message and at the end; in between
    # only as time passes.
    with Scratch() as s:
        s.write("564.elf", elf_with_one_bad_line())
        code, out = run_on_terminal(s.dir, "564")
        head = PRIME_TABLE_GREETING + "\n"
        message = "\n2 * 3 * 5\n" + WRONG
        f.check(code == LEFT_OUT and out.startswith(head) and message in out
                and out.endswith("\n" + not_stored("564.elf", 1)), f"one bad line on a terminal: {code} {out!r}")
        before, _, after = out[len(head):].partition(message)
        check_paced_line(f, before, "564", 0, 3, "before the message")
        check_paced_line(f, after[:after.find("\n")], "564", 4, 7, "after the message")

    # A file of 65,536 lines: about ten redraws a second, and the final
    # value.
    with Scratch() as s:
        s.write("5.elf", "".join(term_line(i, [(2, 1), (3, 1)]) for i in range(65536)))
        started = time.monotonic()
        code, out = run_on_terminal(s.dir, "5")
        seconds = time.monotonic() - started
        offsets = redrawn_offsets(out, "5")
        f.check(code == 0 and offsets[:1] == [0] and offsets[-1:] == [65535]
                and len(offsets) <= REDRAWS_PER_SECOND * seconds + 3,
                f"65,536 lines on a terminal: exit {code}, {len(offsets)} redraws in {seconds:.2f} s, "
                f"{len(out)} characters")

    # Quiet: nothing of the display, also on a terminal.
    with Scratch() as s:
        s.write("564.elf", elf_with_one_bad_line())
        code, out = run_on_terminal(s.dir, "-q", "564")
        f.check(code == LEFT_OUT and "\r" not in out and "564 : " not in out
                and out.endswith(not_stored("564.elf", 1)), f"-q on a terminal: {code} {out!r}")

    # The messages of the capacity checks, each on a line of its own: terms
    # and factors below 2^1024 in lists of 131, products below 2^2048.
    with Scratch() as s:
        big = str(1 << 1024)
        s.write("9.elf", "".join([
            " 0 .     66049 = 257^2\r\n",
            " 65536 . 6 = 2 * 3\r\n",
            " 2 .     6 = 2^65536 * 3\r\n",
            f" 3 .     {big} = 2^1024\r\n",
            f" 4 .     2 = {big}\r\n",
            " 5 .     1 = " + " * ".join(["1"] * 132) + "\r\n",
            " 6 .     6 = 2 * 3 * 2^2048\r\n",
            " 5000 .  66049 = 257^2\r\n",
            " 5001 .  1018081 = 1009^2\r\n",
        ]))
        code, out, err = s.run(SEQPACK, "9")
        f.equal((code, err), (LEFT_OUT, ""), "capacity messages: exit code and stderr")
        f.equal(out, PRIME_TABLE_GREETING + "\n9 : 0  \n"
                "   *** E R R O R   aliquot index too big.\n"
                "9 : 2  \n   *** E R R O R   aliquot exponent too big.\n"
                "9 : 3  \n   *** E R R O R   aliquot term too big  --  nothing stored.\n"
                "9 : 4  \n   *** E R R O R   aliquot factor too big  --  nothing stored.\n"
                "9 : 5  \n   *** E R R O R   too many factors  --  nothing stored.\n"
                "9 : 6  \n2 * 3 * 2^2048\n"
                "   *** E R R O R   product of the factors too big  --  nothing stored.\n"
                "9 : 5000  \n   *** E R R O R   gap of 4096 or more terms  --  no further factors stored.\n"
                "9 : 5001  \n" + not_stored("9.elf", 6), "capacity messages: screen")
        f.equal(s.read("9.alq"), bytes([0x01, 0x00, 0x01, 0x01]), "capacity messages: only term 0 stored")

    # Garbage: binary bytes, a file without line ends, megabyte lines and
    # digit runs. The program ends normally with messages and an .alq; where
    # lines were left out, the count line ends the run and the exit code
    # says so.
    rng = random.Random(1234)
    garbage = {
        "binary": bytes(rng.randrange(256) for _ in range(200000)),
        "no line ends": b" 0 . 6 = 2 * 3" * 50000,
        "megabyte digit run": b"7" * (1 << 20),
        "megabyte line": b" 0 .     8 = " + b"2^3 * " * 200000 + b"\r\n 1 .     66049 = 257^2\r\n",
        "nul bytes and CRs": b"\0\r\0\r\n\r\r\n" * 1000,
    }
    for what, data in garbage.items():
        with Scratch() as s:
            s.write("5.elf", data)
            code, out, err = s.run(SEQPACK, "5", timeout=120)
            counted = out.endswith(" not stored.\n")
            f.equal((code, err), (LEFT_OUT if counted else 0, ""), f"garbage {what}: exit code and stderr")
            f.check(out.startswith(PRIME_TABLE_GREETING + "\n5 : ") and out.endswith("\n"),
                    f"garbage {what}: screen framed as usual: {out[:200]!r}")
            f.check(s.exists("5.alq") and len(s.read("5.alq")) % 2 == 0, f"garbage {what}: a whole .alq")
            f.equal(sorted(os.listdir(s.dir)), ["5.alq", "5.elf", "primetab.bin"], f"garbage {what}: files")
    with Scratch() as s:
        s.write("5.elf", garbage["megabyte line"])
        s.run(SEQPACK, "5")
        f.equal(s.read("5.alq"), bytes([0x11, 0x00, 0x01, 0x01]), "megabyte line: the next line still stored")

    f.finish()


if __name__ == "__main__":
    main()
