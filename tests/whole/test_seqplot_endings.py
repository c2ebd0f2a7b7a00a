"""How each sequence ended, as seqplot's legend tells it: seqgrow regenerates
the bundled examples, whose four sequences end in the four ways an .elf can
show (1 reached, a cycle value, the limit, a term that cannot be factored);
without an .elf the .log alone tells the term 1 and the index bound, and
nothing else."""
import glob
import os
import shutil
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import BIN_DIR, SEQGROW, SOURCE_DIR, Failures, Scratch  # noqa: E402

SEQPLOT = os.path.join(BIN_DIR, "seqplot")
SVG_NS = "{http://www.w3.org/2000/svg}"
BIG = ("5000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000275045674721999500000000000015677603760")


def chart_texts(scratch, name):
    return [t.text for t in ET.fromstring(scratch.read(name)).iter(SVG_NS + "text")]


def main():
    f = Failures()
    with Scratch() as s:
        for alq in glob.glob(os.path.join(SOURCE_DIR, "examples", "*.alq")):
            shutil.copyfile(alq, s.path(os.path.basename(alq)))
        rc, out, err = s.run(SEQGROW)
        f.equal(rc, 0, f"seqgrow on the examples: {err}")

        logs = ["138.log", "8832.log", "276.log", BIG + ".log"]
        rc, out, err = s.run(SEQPLOT, "chart.svg", *logs)
        f.equal((rc, err), (0, ""), "seqplot on the examples")
        texts = chart_texts(s, "chart.svg")
        for ending in ("ends in 1 at index 177", "cycle 1184 at index 57", "open at index 490",
                       "limit at index 1"):
            f.check(ending in texts, f"legend lacks {ending!r}: {texts}")

        # One sequence: the ending under the title, no legend.
        rc, out, err = s.run(SEQPLOT, "one.svg", "8832.log")
        texts = chart_texts(s, "one.svg")
        f.check(rc == 0 and "Aliquot sequence 8832" in texts and "cycle 1184 at index 57" in texts,
                f"single chart: {rc} {texts}")

        # Without the .elf: the .log shows the term 1, not the other endings.
        os.remove(s.path("138.elf"))
        os.remove(s.path("276.elf"))
        s.write("6.log", "".join(f"{i:4d}\t  0.7782\r\n" for i in range(65537)))
        rc, out, err = s.run(SEQPLOT, "bare.svg", "138.log", "276.log", "6.log")
        texts = chart_texts(s, "bare.svg")
        f.check(rc == 0 and "ends in 1 at index 177" in texts and "index bound 65535" in texts,
                f"endings from the .log: {rc} {texts}")
        f.check(not any(t.startswith("open") for t in texts), f"no ending for 276 without its .elf: {texts}")
    f.finish()


if __name__ == "__main__":
    main()
