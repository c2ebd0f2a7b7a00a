"""seqpack reads the .elf files of other writers, and seqgrow writes the same
sequence back in its own layout.

elf_dialects/ holds real sequences written by hand in other layouts: LF line
ends, index fields with other spacing and tabs, factors without blanks or
unmerged, trailing blanks, a missing final line end, a closing line with only
an index and a value (also the value 1), a trailing empty line.
elf_dialects/canonical/ holds each sequence as seqgrow writes it and the .alq
that the difficult-factor rule gives (only 18270 has difficult factors:
397^2 at term 15 and 509 at term 17).

For every file, seqpack must store exactly the canonical .alq, with exit
code 0 and only the messages listed, and seqgrow of that .alq must write
the canonical .elf byte for byte."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import SEQGROW, SEQPACK, SOURCE_DIR, Failures, Scratch  # noqa: E402

DIALECTS = os.path.join(SOURCE_DIR, "tests", "whole", "elf_dialects")
CANONICAL = os.path.join(DIALECTS, "canonical")

# The seqgrow parameters that write each canonical .elf: 276 is cut by the
# limit 10^5, which its term 21 (111300) is the first to reach.
SEQGROW_PARAMETERS = {
    "276": ("276", "276", "1", "5"),
    "1064": ("1064",),
    "10": ("10",),
    "18270": ("18270",),
}

# A closing line, the last line of a file, is unfinished rather than wrong:
# no message. An empty line after it fails the check of the factorization:
# "Wrong factorization  --  nothing stored." is then the only message.
CASES = [
    # (file, start value, messages)
    ("276-lf.elf", "276", 0),             # LF line ends
    ("276-index-dot.elf", "276", 0),      # " 12. 19628 = ...", LF
    ("276-spaced-dot.elf", "276", 0),     # "12 . 19628 = ...", CR LF, no final line end
    ("276-tabs.elf", "276", 0),           # tabs between the fields, no closing line
    ("276-no-closing.elf", "276", 0),     # right-aligned index, "2^2*3*23", no final line end
    ("1064-lf-closing.elf", "1064", 0),   # the closing line 1184 without a line end
    ("10-compact.elf", "10", 0),          # "0. 10=2*5"
    ("10-blank-line-end.elf", "10", 1),   # an empty line after the last
    ("18270-mixed.elf", "18270", 0),      # CR LF and LF mixed, trailing blanks, 397 * 397
    ("18270-ends-with-1.elf", "18270", 0),  # wide index field, closing line "20 .  1"
]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check_file(f, path, start, messages, what):
    """seqpack of the file stores the canonical .alq; seqgrow of that .alq
    writes the canonical .elf."""
    want_alq = read(os.path.join(CANONICAL, start + ".alq"))
    want_elf = read(os.path.join(CANONICAL, start + ".elf"))
    with Scratch() as s:
        s.write(start + ".elf", read(path))
        code, out, err = s.run(SEQPACK, start)
        f.equal((code, err), (0, ""), f"{what}: seqpack exit code and stderr")
        f.equal(out.count("***"), messages, f"{what}: seqpack messages in {out!r}")
        if not f.check(s.exists(start + ".alq"), f"{what}: seqpack wrote no {start}.alq"):
            return
        f.equal(s.read(start + ".alq"), want_alq, f"{what}: {start}.alq")
        # seqgrow writes the sequence from the .alq alone.
        os.remove(s.path(start + ".elf"))
        code, out, err = s.run(SEQGROW, *SEQGROW_PARAMETERS[start])
        f.equal((code, err), (0, ""), f"{what}: seqgrow exit code and stderr")
        f.equal(s.read(start + ".elf").decode("latin-1"), want_elf.decode("latin-1"),
                f"{what}: {start}.elf written by seqgrow")


def main():
    f = Failures()
    files = sorted(n for n in os.listdir(DIALECTS) if n.endswith(".elf"))
    f.equal(files, sorted(name for name, _, _ in CASES), "the files of elf_dialects/ are all in CASES")

    # The canonical files themselves: their closing lines (276, 1064) give no
    # message.
    for start in SEQGROW_PARAMETERS:
        check_file(f, os.path.join(CANONICAL, start + ".elf"), start, 0, f"canonical {start}.elf")
    for name, start, messages in CASES:
        check_file(f, os.path.join(DIALECTS, name), start, messages, name)
    f.finish()


if __name__ == "__main__":
    main()
