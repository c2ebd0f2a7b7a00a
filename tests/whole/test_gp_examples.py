#!/usr/bin/env python3
"""The bundled examples: the committed .alq files are what GP and the
difficult-factor rule give (examples/make_examples.py), and seqgrow without
parameters (as run-examples.sh runs it) expands them to exactly what the
model derives from GP's factorizations."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gp_cases as c  # noqa: E402
import harness  # noqa: E402

sys.path.insert(0, os.path.join(harness.SOURCE_DIR, "examples"))
import make_examples  # noqa: E402


def main():
    failures = harness.Failures()
    files = []
    for name, seq, data, what in make_examples.examples():
        path = os.path.join(harness.SOURCE_DIR, "examples", name)
        committed = open(path, "rb").read() if os.path.exists(path) else None
        failures.check(committed == data, f"examples/{name} ({what}) is not what make_examples.py makes "
                                          f"({len(data)} bytes; committed: "
                                          f"{'missing' if committed is None else len(committed)})")
        files.append(c.SeqFile(seq, data, f"examples/{name}: {what}"))
    c.run_seqgrow(failures, "examples", files, [])
    failures.finish()


if __name__ == "__main__":
    main()
