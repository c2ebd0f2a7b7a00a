"""seqplot as a user runs it: .log files in, an SVG chart or a PNG picture
out. The chart is checked as XML (xml.etree) and rendered to PNG by a real
SVG renderer (rsvg-convert from librsvg2-bin), whose picture must have the
chart's size and show the sequences' colours; seqplot's own PNG (cairo) is a
PNG of the size asked for; bad usage, missing inputs and failed file
operations give their documented exit codes."""
import math
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import BIN_DIR, Failures, Scratch, SmallDiskScratch  # noqa: E402

SEQPLOT = os.path.join(BIN_DIR, "seqplot")
SVG_NS = "{http://www.w3.org/2000/svg}"
WRONG_USAGE = 64
NOTHING_TO_DRAW = 65
NOT_A_SEQUENCE = 66
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def log_text(values, line_end="\r\n", first_index=0):
    """.log lines as seqgrow writes them: index right-aligned in 4, a tab,
    the logarithm with 4 decimals right-aligned in 8."""
    return "".join(f"{first_index + i:4d}\t{v:8.4f}{line_end}" for i, v in enumerate(values))


def l10(t):
    return 0.0 if t == 1 else math.log2(t) * 0.3010299957


def aliquot(n, steps):
    """A short aliquot sequence by trial division (small terms only)."""
    def s(m):
        total, d = 1, 2
        while d * d <= m:
            if m % d == 0:
                total += d
                if d * d != m:
                    total += m // d
            d += 1
        return total if m > 1 else 0
    terms = [n]
    while len(terms) <= steps and terms[-1] > 1:
        terms.append(s(terms[-1]))
    return terms


def png_pixels(data):
    """(width, height, rows of (r, g, b, a)) of an 8-bit RGB or RGBA PNG."""
    assert data[:8] == PNG_SIGNATURE, "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    assert depth == 8 and colour_type in (2, 6) and interlace == 0, f"unexpected PNG {header}"
    channels = 4 if colour_type == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        previous = line
        rows.append([tuple(line[x * channels:x * channels + channels]) + ((255,) if channels == 3 else ())
                     for x in range(width)])
    return width, height, rows


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def run_seqplot(scratch, *args):
    return scratch.run(SEQPLOT, *args)


def png_size(data):
    """(width, height) from a PNG's signature and IHDR chunk, or None."""
    if data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def check_chart(f, scratch, svg_name, expected_names, size=(800, 500), end_dots=True):
    """The SVG is well-formed, of the size asked for, names every sequence
    (in its legend, or in the title when there is one), and renders to a
    non-blank PNG of that size in the sequences' colours."""
    svg = scratch.read(svg_name)
    f.check(b"\r" not in svg, f"{svg_name}: LF line ends only")
    try:
        root = ET.fromstring(svg)
    except ET.ParseError as e:
        f.check(False, f"{svg_name} is not well-formed XML: {e}")
        return
    f.equal(root.tag, SVG_NS + "svg", f"{svg_name}: root element")
    width, height = size
    f.equal((root.get("width"), root.get("height"), root.get("viewBox")),
            (str(width), str(height), f"0 0 {width} {height}"), f"{svg_name}: size")
    texts = [t.text for t in root.iter(SVG_NS + "text")]
    for name in expected_names:
        shown = name in texts if len(expected_names) > 1 else any(name in t for t in texts)
        f.check(shown, f"{svg_name}: legend lacks {name!r} (texts {texts})")
    f.check("index" in texts and "digits" in texts, f"{svg_name}: axis labels")
    drawn = [g for g in root.iter(SVG_NS + "g") if g.find(SVG_NS + "title") is not None]
    f.equal(len(drawn), len(expected_names), f"{svg_name}: one line per sequence")
    for g in drawn if end_dots else []:
        f.check(g.find(SVG_NS + "circle") is not None, f"{svg_name}: {g.find(SVG_NS + 'title').text}: end dot")
    legend_colours = [hex_colour(p.get("stroke")) for g in drawn for p in g.iter(SVG_NS + "polyline")]

    png_name = svg_name[:-4] + ".png"
    proc = subprocess.run(["rsvg-convert", "-o", scratch.path(png_name), scratch.path(svg_name)],
                          capture_output=True, timeout=120)
    if not f.equal(proc.returncode, 0, f"rsvg-convert {svg_name}: {proc.stderr.decode(errors='replace')}"):
        return
    width, height, rows = png_pixels(scratch.read(png_name))
    f.equal((width, height), size, f"{png_name}: picture size")
    counts = {}
    for row in rows:
        for px in row:
            counts[px[:3]] = counts.get(px[:3], 0) + 1
    white = counts.get((255, 255, 255), 0)
    f.check(white < width * height * 0.99, f"{png_name}: nearly blank ({white} white pixels)")
    f.check(white > width * height * 0.5, f"{png_name}: background not white ({white} white pixels)")
    for colour in legend_colours:
        f.check(counts.get(colour, 0) >= 20,
                f"{png_name}: colour {colour} drawn on {counts.get(colour, 0)} pixels only")
    # The lines themselves, not only the legend: saturated pixels inside the plot area.
    saturated = sum(1 for y in range(50, height - 70) for x in range(70, width - 190)
                    if max(rows[y][x][:3]) - min(rows[y][x][:3]) > 80)
    f.check(saturated > 200, f"{png_name}: only {saturated} coloured pixels in the plot area")
    distinct = len({c for c in legend_colours})
    f.check(distinct >= min(len(expected_names), 10),
            f"{png_name}: {distinct} distinct colours for {len(expected_names)} sequences")


def main():
    f = Failures()
    if shutil.which("rsvg-convert") is None:
        print("FAIL: rsvg-convert not found; install librsvg2-bin (scripts/install-deps.sh)")
        sys.exit(1)

    random.seed(20240607)
    walk, v = [], 2.0
    for _ in range(65537):
        v = max(0.0, v + random.uniform(-0.2, 0.21))
        walk.append(v)

    with Scratch(with_prime_table=False) as s:
        s.write("276.log", log_text([l10(t) for t in aliquot(276, 60)]))
        s.write("10.log", log_text([l10(t) for t in (10, 8, 7, 1)]))
        s.write("138.log", log_text([l10(t) for t in aliquot(138, 200)], line_end="\n"))
        s.write("6.log", log_text([l10(6)] * 65537))
        s.write("walk.log", log_text(walk))
        s.write("a&b<c>.log", log_text([1.0, 2.0, 1.5]))
        latin1 = os.fsdecode(b"caf\xe9")  # a file name that is not UTF-8
        s.write(latin1 + ".log", log_text([3.0, 2.0]))

        # Several sequences, CR LF and LF, a long flat one and a long walk;
        # names that need escaping or are not UTF-8 still give well-formed XML.
        names = ["276", "10", "138", "6", "walk", "a&b<c>", latin1]
        rc, out, err = run_seqplot(s, "chart.svg", *[n + ".log" for n in names])
        f.equal((rc, out, err), (0, "", ""), "seqplot chart.svg *.log")
        check_chart(f, s, "chart.svg", names[:-1] + ["caf\ufffd"])
        svg = s.read("chart.svg").decode()
        f.check(len(svg) < 150000, f"chart.svg of 2 x 65537 terms has {len(svg)} bytes")
        f.check("Aliquot sequences" in svg, "default title for several sequences")
        f.check("a&amp;b&lt;c&gt;" in svg, "name escaped for XML")
        flat = [g.find(SVG_NS + "polyline") for g in ET.fromstring(svg).iter(SVG_NS + "g")
                if g.find(SVG_NS + "title") is not None and g.find(SVG_NS + "title").text == "6"]
        f.check(len(flat) == 1 and len(flat[0].get("points").split()) == 2,
                "65537 equal logarithms give a line of 2 points")

        # One sequence with a title of our own; a replaced old chart.
        rc, out, err = run_seqplot(s, "--title", "Lehmer's five & co", "chart.svg", "276.log")
        f.equal(rc, 0, "seqplot --title")
        check_chart(f, s, "chart.svg", ["276"])
        f.check("Lehmer&apos;s five &amp; co" in s.read("chart.svg").decode(), "title escaped")

        # Another size, and the indexes 20 to 50 of it only.
        rc, out, err = run_seqplot(s, "--width", "1000", "--height=400", "--from", "20",
                                   "--xmax", "50", "zoom.svg", "276.log", "138.log", "10.log")
        f.equal((rc, err), (0, "seqplot: 10.log: no terms in the chosen indexes; not drawn\n"),
                "seqplot --from 20 --xmax 50")
        check_chart(f, s, "zoom.svg", ["276", "138"], size=(1000, 400), end_dots=False)
        ticks = [t.text for t in ET.fromstring(s.read("zoom.svg")).iter(SVG_NS + "text")]
        f.check("20" in ticks and "50" in ticks and "0" not in ticks, f"zoomed index axis: {ticks}")
        rc, out, err = run_seqplot(s, "--from", "70000", "far.svg", "276.log")
        f.equal(rc, NOTHING_TO_DRAW, "no term in the chosen indexes")
        f.check(not s.exists("far.svg"), "no chart when no term lies in the indexes")

        # seqplot's own PNG (cairo): its signature and the size asked for.
        rc, out, err = run_seqplot(s, "--width=640", "--height=360", "own.png", "276.log", "138.log")
        if subprocess.run(["pkg-config", "--exists", "cairo"]).returncode == 0:
            f.equal((rc, err), (0, ""), "seqplot own.png")
            f.equal(png_size(s.read("own.png")), (640, 360), "own.png: a PNG of 640 x 360")
        else:
            f.check(rc == WRONG_USAGE and "without cairo" in err, f"own.png without cairo: {rc} {err!r}")

        # Skipped lines: a warning naming the file and the first bad line.
        s.write("bad.log", "   0\t  2.4409\r\n\r\nnot a log line\r\n   1\t  2.5977\r\n   2\t 2,8\r\n")
        rc, out, err = run_seqplot(s, "bad.svg", "bad.log")
        f.equal(rc, 0, "malformed lines are skipped")
        f.equal(err, "seqplot: bad.log: 2 lines skipped, the first is line 3: "
                     "not an index and a logarithm\n", "warning for malformed lines")
        check_chart(f, s, "bad.svg", ["bad"])
        rc, out, err = run_seqplot(s, "-q", "bad.svg", "bad.log")
        f.equal((rc, out, err), (0, "", ""), "-q drops the warnings")

        # An empty .log (start value 0 or 1) is left out; nothing at all to draw is an error.
        s.write("0.log", "")
        s.write("1.log", "")
        rc, out, err = run_seqplot(s, "some.svg", "0.log", "10.log")
        f.equal((rc, err), (0, "seqplot: 0.log: no terms; not drawn\n"), "an empty .log is left out")
        check_chart(f, s, "some.svg", ["10"])
        rc, out, err = run_seqplot(s, "none.svg", "0.log", "1.log")
        f.equal(rc, NOTHING_TO_DRAW, "only empty .log files")
        f.check("nothing to draw" in err, f"message for nothing to draw: {err!r}")
        f.check(not s.exists("none.svg"), "no chart written when nothing is drawn")

        # Help and version on standard output.
        rc, out, err = run_seqplot(s, "--help")
        f.check(rc == 0 and "SEQPLOT: a utility for plotting Aliquot Sequences." in out and err == "",
                f"--help: {rc} {out!r} {err!r}")
        for option in ("--width N", "--from N", "--xmax N", "-q, --quiet", "Exit codes:", "   66  "):
            f.check(option in out, f"--help lacks {option!r}")
        rc, out2, err = run_seqplot(s, "-h")
        f.equal(out2, out, "-h shows the same help as --help")
        rc, out, err = run_seqplot(s, "--version")
        f.check(rc == 0 and re.fullmatch(r"seqplot \d+\.\d+\.\d+\n", out), f"--version: {rc} {out!r}")

        # Wrong usage: exit 64, the problem and the usage line on stderr, nothing written.
        before = s.read("276.log")
        usage_cases = [
            ((), "an output file and at least one .log file are needed"),
            (("x.svg",), "at least one .log file is needed after the output file"),
            (("276.log", "10.log"), "the output file's name must end in .svg or .png: 276.log"),
            (("-x", "x.svg", "10.log"), "unknown option -x"),
            (("--title",), "--title needs a value"),
            (("--width", "wide", "x.svg", "10.log"), "--width needs a whole number from 480 to 4000: wide"),
            (("--from", "9", "--xmax=8", "x.svg", "10.log"), "--from 9 is above --xmax 8"),
        ]
        for args, problem in usage_cases:
            rc, out, err = run_seqplot(s, *args)
            f.equal((rc, out), (WRONG_USAGE, ""), f"seqplot {' '.join(args)}")
            f.check(err.startswith(f"seqplot: {problem}\nUsage: seqplot "),
                    f"seqplot {' '.join(args)}: stderr {err!r}")
        f.equal(s.read("276.log"), before, "a .log named as the output is left untouched")
        f.check(not s.exists("x.svg"), "no chart after wrong usage")

        # "--" lets a file whose name begins with "-" through.
        s.write("-5.log", log_text([1.0, 1.2]))
        rc, out, err = run_seqplot(s, "--", "dash.svg", "-5.log")
        f.equal(rc, 0, "seqplot -- dash.svg -5.log")
        check_chart(f, s, "dash.svg", ["-5"])

        # A named input that is missing or no sequence: 66. Failed file
        # operations: the DOS run-time error numbers. The file is named.
        os.mkdir(s.path("dir.log"))
        s.write("276.elf", " 0 .     276 = 2^2 * 3 * 23\r\n")
        fault_cases = [
            (("out.svg", "10.log", "missing.log"), NOT_A_SEQUENCE, "missing.log"),
            (("out.svg", "nodir/10.log"), NOT_A_SEQUENCE, "nodir/10.log"),
            (("out.svg", "dir.log"), NOT_A_SEQUENCE, "dir.log"),
            (("out.svg", "10.log", "276.elf"), NOT_A_SEQUENCE, "276.elf"),
            (("nodir/out.svg", "10.log"), 3, "out.svg"),
        ]
        for args, code, named in fault_cases:
            rc, out, err = run_seqplot(s, *args)
            f.equal(rc, code, f"seqplot {' '.join(args)}: exit code")
            f.check(named in err, f"seqplot {' '.join(args)}: stderr {err!r}")
        f.check(not s.exists("out.svg"), "no chart when an input fails")
        walk = s.read("walk.log")
    with SmallDiskScratch(size=2 * len(walk) + (1 << 20)) as s:
        # A chart that cannot be written whole is not left half-written.
        if not s.skip("a chart written to a full disk"):
            s.write("walk.log", walk)
            s.fill()
            rc, out, err = run_seqplot(s, "full.svg", "walk.log")
            f.equal(rc, 101, "chart written to a full disk")
            f.check("full.svg" in err, f"full disk: stderr {err!r}")
            f.check(not s.exists("full.svg") and not any(".tmp" in n for n in os.listdir(s.dir)),
                    f"full disk: no chart, no temporary: {os.listdir(s.dir)}")
    f.finish()


if __name__ == "__main__":
    main()
