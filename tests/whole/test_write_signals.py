"""Writes that the system refuses by a signal: standard output a pipe whose
reader has gone (SIGPIPE), and the file size limit (SIGXFSZ, left at its
default by the caller, as `ulimit -f` leaves it). Either signal would kill
the program without a word; instead the write fails and the program ends
with run-time error 101 naming what it wrote, the old files untouched and
no temporary left behind."""
import os
import resource
import shutil
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SEQCHECK = os.path.join(harness.BIN_DIR, "seqcheck")
SEQPLOT = os.path.join(harness.BIN_DIR, "seqplot")
EXAMPLES = os.path.join(harness.SOURCE_DIR, "examples")
# Bytes a file may grow to under the file size limit of these runs: below
# what each of them writes (276.elf, 276.alq, the chart), above the rest.
FILE_SIZE_LIMIT = 2048


def with_signals_at_default():
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    signal.signal(signal.SIGXFSZ, signal.SIG_DFL)


def limited_file_size():
    with_signals_at_default()
    resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_SIZE_LIMIT, FILE_SIZE_LIMIT))


def run(s, args, preexec, stdout=subprocess.DEVNULL):
    proc = subprocess.run(args, cwd=s.dir, stdout=stdout, stderr=subprocess.PIPE,
                          preexec_fn=preexec, timeout=120)
    return proc.returncode, proc.stderr.decode("latin-1")


def entries(s):
    return sorted(os.listdir(s.dir))


def check_101(f, code, err, name, what):
    first = err.splitlines()[0] if err else ""
    f.check(code == 101 and first.startswith("Run-time error 101: ") and name in first,
            f"{what}: exit {code}, stderr {err!r}")


def test_closed_pipe(f):
    """Each program writes to a pipe that nobody reads any more."""
    cases = [
        ([harness.SEQGROW, "276"], "seqgrow 276"),
        ([harness.SEQPACK, "276"], "seqpack 276"),
        ([SEQCHECK, "276.elf"], "seqcheck 276.elf"),
        ([SEQPLOT, "--help"], "seqplot --help"),
    ]
    for args, what in cases:
        with harness.Scratch() as s:
            shutil.copy(os.path.join(EXAMPLES, "276.alq"), s.path("276.alq"))
            subprocess.run([harness.SEQGROW, "276"], cwd=s.dir, capture_output=True, check=False)
            before = {n: s.read(n) for n in ("276.alq", "276.elf")}
            reader, writer = os.pipe()
            os.close(reader)
            try:
                code, err = run(s, args, with_signals_at_default, stdout=writer)
            finally:
                os.close(writer)
            check_101(f, code, err, "standard output", f"{what} into a closed pipe")
            f.equal({n: s.read(n) for n in before}, before, f"{what} into a closed pipe: files untouched")
            f.check(not any(".tmp" in n for n in entries(s)), f"{what} into a closed pipe: no temporary")


def test_file_size_limit(f):
    """Every kind of write meets the limit: the old file stays whole."""
    with harness.Scratch() as s:
        shutil.copy(os.path.join(EXAMPLES, "276.alq"), s.path("276.alq"))
        s.write("276.elf", b" 0 .     276 = 2^2 * 3 * 23\r\n")
        code, err = run(s, [harness.SEQGROW, "276"], limited_file_size)
        check_101(f, code, err, "276.", "seqgrow 276 under the file size limit")
        f.equal(s.read("276.elf"), b" 0 .     276 = 2^2 * 3 * 23\r\n", "seqgrow: the old 276.elf whole")
        f.check(not any(".tmp" in n or ".bak" in n for n in entries(s)), f"seqgrow: no temporary, {entries(s)}")

    with harness.Scratch() as s:
        shutil.copy(os.path.join(EXAMPLES, "276.alq"), s.path("276.alq"))
        subprocess.run([harness.SEQGROW, "276"], cwd=s.dir, capture_output=True, check=True)
        old_alq = bytes(8)
        s.write("276.alq", old_alq)
        code, err = run(s, [harness.SEQPACK, "276"], limited_file_size)
        check_101(f, code, err, "276.alq", "seqpack 276 under the file size limit")
        f.equal(s.read("276.alq"), old_alq, "seqpack: the old 276.alq whole")
        f.check(not any(".tmp" in n for n in entries(s)), f"seqpack: no temporary, {entries(s)}")

        code, err = run(s, [SEQPLOT, "chart.svg", "276.log"], limited_file_size)
        check_101(f, code, err, "chart.svg", "seqplot under the file size limit")
        f.check(not s.exists("chart.svg") and not any(".tmp" in n for n in entries(s)),
                f"seqplot: no chart, no temporary, {entries(s)}")


def main():
    f = harness.Failures()
    test_closed_pipe(f)
    test_file_size_limit(f)
    f.finish()


if __name__ == "__main__":
    main()
