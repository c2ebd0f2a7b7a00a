#!/usr/bin/env python3
"""seqgrow on the worked examples: the .elf, .log and summary lines of 10,
276, 1064, and the endings of 1210, 8128, 6 and 220, byte for byte."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
from seqgrow_fixtures import crlf, screen, sequence_alq  # noqa: E402

SEQGROW = harness.SEQGROW

ELF_10 = crlf([" 0 .     10 = 2 * 5",
               " 1 .     8 = 2^3",
               " 2 .     7 = 7"])
LOG_10 = crlf(["   0\t  1.0000",
               "   1\t  0.9031",
               "   2\t  0.8451",
               "   3\t  0.0000"])
SUMMARY_10 = "    10    2   0.85       1   0.90  7"

ELF_276_START = crlf([" 0 .     276 = 2^2 * 3 * 23",
                      " 1 .     396 = 2^2 * 3^2 * 11",
                      " 2 .     696 = 2^3 * 3 * 29",
                      " 3 .     1104 = 2^4 * 3 * 23"])
LOG_276_START = crlf(["   0\t  2.4409",
                      "   1\t  2.5977"])
SUMMARY_276_TO_MILLION = "   276   26   6.01                 1026060"

ELF_1064 = crlf([" 0 .     1064 = 2^3 * 7 * 19",
                 " 1 .     1336 = 2^3 * 167",
                 " 2 .     1184"])
SUMMARY_1064 = "  1064    2   3.07       1   3.13  1184"

ELF_1210 = crlf([" 0 .     1210 = 2 * 5 * 11^2",
                 " 1 .     1184"])
SUMMARY_1210 = "  1210    1   3.07                 1184"

ELF_8128 = crlf([" 0 .     8128 = 2^6 * 127",
                 " 1 .     8128"])
SUMMARY_8128 = "  8128    1   3.91                 8128"

SUMMARY_6 = "     6 65535   0.78       1   0.78  6"
SUMMARY_220 = "   220 65535   2.34       1   2.45  220"

# The difficult factors of terms 0 .. 58 of 276 (the last, 2^2 * 7 * 97379 *
# 511787, stores 97379): every one of these terms is factored the guided way.
ALQ_276_TO_58 = sequence_alq(276, 10 ** 13, terms=59)


def check_run(f, scratch, args, code, out, what):
    rc, stdout, stderr = scratch.run(SEQGROW, *args)
    f.equal(rc, code, f"{what}: exit code (stderr {stderr!r})")
    f.equal(stdout, out, f"{what}: screen")
    return rc


def test_ten_and_1064(f):
    with harness.Scratch() as s:
        s.write("10.alq", b"")
        s.write("1064.alq", b"")
        check_run(f, s, [], 0, screen(SUMMARY_10, SUMMARY_1064), "10 and 1064")
        f.equal(s.read("10.elf"), ELF_10, "10.elf")
        f.equal(s.read("10.log"), LOG_10, "10.log")
        f.equal(s.read("1064.elf"), ELF_1064, "1064.elf")
        f.equal(s.read("seqstat.dat"), crlf([SUMMARY_10, SUMMARY_1064]), "seqstat.dat of 10 and 1064")


def test_276(f):
    for alq, how in ((b"", "empty .alq"), (ALQ_276_TO_58, "records of terms 0 .. 58")):
        with harness.Scratch() as s:
            s.write("276.alq", alq)
            rc, _, stderr = s.run(SEQGROW, 276)
            f.equal(rc, 0, f"276 ({how}): exit code (stderr {stderr!r})")
            f.equal(s.read("276.elf")[:len(ELF_276_START)], ELF_276_START, f"276.elf ({how}): first lines")
            f.equal(s.read("276.log")[:len(LOG_276_START)], LOG_276_START, f"276.log ({how}): first lines")
        with harness.Scratch() as s:
            s.write("276.alq", alq)
            check_run(f, s, [276, 276, 1, 6], 0,
                      screen("Sequences expanded to a maximum value of:", "   1000000", SUMMARY_276_TO_MILLION),
                      f"276 to 10^6 ({how})")
            elf = s.read("276.elf")
            f.check(elf.startswith(ELF_276_START), f"276.elf to 10^6 ({how}): first lines")
            f.check(elf.endswith(b"\r\n 25 .    465780 = 2^2 * 3 * 5 * 7 * 1109\r\n 26 .    1026060\r\n"),
                    f"276.elf to 10^6 ({how}): ends with the term at the limit, got {elf[-80:]!r}")
            f.equal(elf.count(b"\r\n"), 27, f"276.elf to 10^6 ({how}): lines")
            log = s.read("276.log")
            f.equal(log.count(b"\r\n"), 27, f"276.log to 10^6 ({how}): lines")
            f.check(log.endswith(b"  26\t  6.0112\r\n"), f"276.log to 10^6 ({how}): last line, got {log[-30:]!r}")
            f.equal(s.read("seqstat.dat"), crlf([SUMMARY_276_TO_MILLION]), f"seqstat.dat of 276 to 10^6 ({how})")


def test_396_log(f):
    with harness.Scratch() as s:
        s.write("396.alq", b"")
        rc, _, stderr = s.run(SEQGROW, 396)
        f.equal(rc, 0, f"396: exit code (stderr {stderr!r})")
        f.check(s.read("396.log").startswith(crlf(["   0\t  2.5977", "   1\t  2.8426"])), "396.log: first lines")


def test_cycle_endings(f):
    for start, elf, summary in ((1210, ELF_1210, SUMMARY_1210), (8128, ELF_8128, SUMMARY_8128)):
        with harness.Scratch() as s:
            s.write(f"{start}.alq", b"")
            check_run(f, s, [start], 0, screen(summary), f"{start}")
            f.equal(s.read(f"{start}.elf"), elf, f"{start}.elf")
            f.equal(s.read(f"{start}.log").count(b"\r\n"), 2, f"{start}.log: lines 0 and 1")


def test_index_bound(f):
    with harness.Scratch() as s:
        s.write("6.alq", b"")
        s.write("220.alq", b"")
        check_run(f, s, [], 0, screen(SUMMARY_6, SUMMARY_220), "6 and 220")
        elf6 = s.read("6.elf")
        f.equal(elf6.count(b"\r\n"), 65536, "6.elf: lines 0 .. 65535")
        f.check(elf6.startswith(b" 0 .     6 = 2 * 3\r\n 1 .     6 = 2 * 3\r\n"), "6.elf: first lines")
        f.check(elf6.endswith(b"\r\n 65535 . 6 = 2 * 3\r\n"), "6.elf: last line")
        f.check(b"\r\n 9999 .  6 = 2 * 3\r\n 10000 . 6 = 2 * 3\r\n" in elf6, "6.elf: index fields 9999 and 10000")
        log6 = s.read("6.log")
        f.equal(log6.count(b"\r\n"), 65537, "6.log: lines 0 .. 65536")
        f.check(log6.endswith(b"\r\n65535\t  0.7782\r\n65536\t  0.7782\r\n"), "6.log: last lines")
        elf220 = s.read("220.elf")
        f.equal(elf220.count(b"\r\n"), 65536, "220.elf: lines 0 .. 65535")
        f.check(elf220.startswith(b" 0 .     220 = 2^2 * 5 * 11\r\n 1 .     284 = 2^2 * 71\r\n"), "220.elf: first lines")
        f.check(elf220.endswith(b"\r\n 65534 . 220 = 2^2 * 5 * 11\r\n 65535 . 284 = 2^2 * 71\r\n"), "220.elf: last lines")
        f.check(s.read("220.log").endswith(b"\r\n65536\t  2.3424\r\n"), "220.log: last line")


def test_short_sequences(f):
    """Start values 0, 1 and a prime; two endings at once keep one closing line."""
    with harness.Scratch() as s:
        for name in ("0", "1", "7"):
            s.write(f"{name}.alq", b"")
        check_run(f, s, [], 0,
                  screen("     0    0   0                    0",
                         "     1    0   0                    1",
                         "     7    0   0.85                 7"), "0, 1 and 7")
        for name in ("0", "1"):
            f.equal(s.read(f"{name}.elf"), b"\r\n", f"{name}.elf: one empty line")
            f.equal(s.read(f"{name}.log"), b"", f"{name}.log: empty")
        f.equal(s.read("7.elf"), crlf([" 0 .     7 = 7"]), "7.elf")
        f.equal(s.read("7.log"), crlf(["   0\t  0.8451", "   1\t  0.0000"]), "7.log")
    with harness.Scratch() as s:
        # Limit 1000: 1210 reaches the cycle value 1184 above the limit, and
        # the prime 1009 lies above it; the cycle and reaching 1 win.
        s.write("1210.alq", b"")
        s.write("1009.alq", b"")
        check_run(f, s, [1000, 2000, 1, 3], 0,
                  screen("Sequences expanded to a maximum value of:", "   1000",
                         "  1009    0   3.00                 1009", SUMMARY_1210), "limit 1000")
        f.equal(s.read("1210.elf"), ELF_1210, "1210.elf with limit 1000")
        f.equal(s.read("1009.elf"), crlf([" 0 .     1009 = 1009"]), "1009.elf with limit 1000")
    with harness.Scratch() as s:
        # Limit 0: every sequence stops at its first computed term.
        s.write("1064.alq", b"")
        check_run(f, s, [1000, 2000, 0, 5], 0,
                  screen("Sequences expanded to a maximum value of:", "   0",
                         "  1064    1   3.13                 1336"), "limit 0")
        f.equal(s.read("1064.elf"), crlf([" 0 .     1064 = 2^3 * 7 * 19", " 1 .     1336"]), "1064.elf with limit 0")


def main():
    f = harness.Failures()
    test_ten_and_1064(f)
    test_276(f)
    test_396_log(f)
    test_cycle_endings(f)
    test_index_bound(f)
    test_short_sequences(f)
    f.finish()


if __name__ == "__main__":
    main()
