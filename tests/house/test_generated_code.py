#!/usr/bin/env python3
"""Generated code in the tree is what its generator writes.

tal/montgomery_adx.h is written by tal/montgomery_adx_gen.py and then
formatted with clang-format 14: a hand edit of the header, or a change of the
generator whose output was not committed, fails here. Skipped (with a note)
where clang-format 14 is not installed, as the formatting is part of the
output.
"""

import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

GENERATED = (("tal/montgomery_adx_gen.py", "tal/montgomery_adx.h"),)
FORMAT_VERSION = "14"


def clang_format():
    """clang-format 14, or None."""
    tool = os.environ.get("CLANG_FORMAT", "clang-format")
    try:
        shown = subprocess.run([tool, "--version"], capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    found = re.search(r"version (\d+)", shown)
    return tool if found and found.group(1) == FORMAT_VERSION else None


def main():
    root = Path(os.environ.get("SEQTOOLS_SOURCE_DIR", Path(__file__).resolve().parents[2]))
    tool = clang_format()
    if tool is None:
        print(f"skipped: no clang-format {FORMAT_VERSION}")
        return
    faults = 0
    for generator, output in GENERATED:
        written = subprocess.run([sys.executable, str(root / generator)], capture_output=True, text=True,
                                 check=True).stdout
        with tempfile.TemporaryDirectory() as scratch:
            # Formatted beside a copy of the tree's style file, under the
            # header's own name (clang-format sorts includes by it).
            header = Path(scratch) / Path(output).name
            header.write_text(written, encoding="utf-8")
            (Path(scratch) / ".clang-format").write_text((root / ".clang-format").read_text(encoding="utf-8"),
                                                          encoding="utf-8")
            subprocess.run([tool, "-i", str(header)], check=True)
            if header.read_text(encoding="utf-8") != (root / output).read_text(encoding="utf-8"):
                print(f"FAIL: {output} is not what {generator} writes (formatted)")
                faults += 1
    if faults:
        sys.exit(1)
    print(f"generated code: {len(GENERATED)} file(s) as their generators write them")


if __name__ == "__main__":
    main()
