"""The manual pages lint clean: every warning of `man --warnings` (groff)
and of `mandoc -T lint` fails the test. Skips with a message when neither
tool is installed (packages man-db and mandoc)."""
import glob
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import SOURCE_DIR, Failures  # noqa: E402

PAGES = ["seqgrow.1", "seqpack.1", "seqplot.1", "seqcheck.1", "seqextend.1"]
SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES", "SEE ALSO"]


def linters():
    """(name, command before the page's path) of the linters present."""
    found = []
    if shutil.which("man"):
        found.append(("man --warnings", ["man", "--warnings", "-E", "UTF-8", "-l"]))
    if shutil.which("mandoc"):
        found.append(("mandoc -T lint", ["mandoc", "-T", "lint", "-W", "all"]))
    return found


def main():
    f = Failures()
    tools = linters()
    if not tools:
        print("SKIP: neither man (package man-db) nor mandoc (package mandoc) is installed")
        return
    pages = sorted(os.path.basename(p) for p in glob.glob(os.path.join(SOURCE_DIR, "man", "*.1")))
    f.equal(pages, sorted(PAGES), "manual pages in man/")
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
    for page in pages:
        path = os.path.join(SOURCE_DIR, "man", page)
        for name, command in tools:
            proc = subprocess.run(command + [path], capture_output=True, env=env, timeout=60)
            messages = proc.stderr.decode(errors="replace")
            if name.startswith("mandoc"):
                messages += proc.stdout.decode(errors="replace")
            f.check(proc.returncode == 0 and messages == "",
                    f"{name} {page}: exit {proc.returncode}\n{messages}")
        with open(path, encoding="utf-8") as text:
            source = text.read()
        headings = re.findall(r'^\.SH\s+"?([^"\n]+)"?\s*$', source, re.M)
        for section in SECTIONS:
            f.check(section in headings, f"{page}: no section {section} (has {headings})")
        f.check(re.match(r"\.TH " + page[:-2].upper() + r" 1 ", source) is not None,
                f"{page}: .TH names the page and section 1")
    print("linted with", ", ".join(name for name, _ in tools))
    f.finish()


if __name__ == "__main__":
    main()
