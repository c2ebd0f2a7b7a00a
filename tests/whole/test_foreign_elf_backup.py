#!/usr/bin/env python3
"""An old .elf from another system or editor that goes further than the new
one survives: seqgrow 276 276 1 20 over an old 276.elf that goes to index
489, written with CR LF, LF or CR-only line ends, in UTF-16LE (with its
byte-order mark), with a UTF-8 byte-order mark, or with a tail of NUL
bytes. Each time the old bytes are kept under 276.elf.bak, byte for byte,
and the backup is announced before the summary line."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

SEQGROW = harness.SEQGROW
ALQ_276 = os.path.join(harness.SOURCE_DIR, "examples", "276.alq")


def announcement(index):
    return f"The old 276.elf is kept as 276.elf.bak: its factorizations go on to index {index}."


def encodings(crlf_text):
    lines = crlf_text.decode("ascii").split("\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    lf = "".join(line + "\n" for line in lines)
    return {
        "CR LF": crlf_text,
        "LF": lf.encode("ascii"),
        "CR only": "".join(line + "\r" for line in lines).encode("ascii"),
        "UTF-16LE": b"\xff\xfe" + crlf_text.decode("ascii").encode("utf-16-le"),
        "UTF-8 byte-order mark": b"\xef\xbb\xbf" + crlf_text,
        "NUL-padded tail": crlf_text + b"\0" * 4096,
    }


def main():
    f = harness.Failures()
    with open(ALQ_276, "rb") as alq:
        alq_276 = alq.read()
    with harness.Scratch() as s:
        s.write("276.alq", alq_276)
        rc, out, err = s.run(SEQGROW, 276)
        f.equal((rc, err), (0, ""), "set-up: seqgrow 276")
        full = s.read("276.elf")
    last_factored = full.rstrip(b"\r\n").split(b"\r\n")[-2].split()[0].decode()
    for what, old in encodings(full).items():
        with harness.Scratch() as s:
            s.write("276.alq", alq_276)
            s.write("276.elf", old)
            rc, out, err = s.run(SEQGROW, 276, 276, 1, 20)
            f.equal((rc, err), (0, ""), f"{what}: exit code and stderr")
            f.check(announcement(last_factored) in out.split("\n"), f"{what}: the backup announced, screen {out[-400:]!r}")
            f.check(s.exists("276.elf.bak") and s.read("276.elf.bak") == old, f"{what}: the old bytes under 276.elf.bak")
            f.check(s.exists("276.elf") and len(s.read("276.elf")) < len(full), f"{what}: the new, shorter 276.elf")
    f.finish()


if __name__ == "__main__":
    main()
