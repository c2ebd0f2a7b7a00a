#!/usr/bin/env python3
"""A directory that cannot be read is not an empty one: it may hold the
sequences the run was asked for. seqgrow, seqpack and seqcheck end with the
run-time error and a message naming the directory, instead of finding
nothing and exiting 0: a directory without read permission (5), and no
file descriptor left for opening it (4: seqgrow holds seqstat.dat open while
it searches, so four descriptors leave none for the search)."""
import os
import resource
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

SEQGROW, SEQPACK = harness.SEQGROW, harness.SEQPACK
SEQCHECK = os.path.join(harness.BIN_DIR, "seqcheck")
ELF_7 = b" 0 .     7 = 7\r\n 1 .     1\r\n"


def run_as(prefix, s, program, *args):
    proc = subprocess.run([*prefix, program, *args], cwd=s.dir, capture_output=True, timeout=60)
    return proc.returncode, proc.stderr.decode("latin-1")


def open_to_everyone(s):
    """The scratch directory writable, its files readable by an unprivileged
    user."""
    os.chmod(s.dir, 0o777)
    for name in os.listdir(s.dir):
        os.chmod(s.path(name), 0o755 if os.path.isdir(s.path(name)) else 0o644)


def test_without_read_permission(f, prefix):
    with harness.Scratch() as s:
        s.write("7.alq", b"")
        s.write("seqs/8.alq", b"")
        open_to_everyone(s)
        os.chmod(s.path("seqs"), 0o000)
        try:
            rc, err = run_as(prefix, s, SEQGROW)
        finally:
            os.chmod(s.path("seqs"), 0o755)
        f.equal(rc, 5, f"seqgrow, seqs/ at mode 000: exit code (stderr {err!r})")
        f.check("Run-time error 5" in err and "seqs/" in err, f"seqgrow, seqs/ at mode 000: message {err!r}")
    # A working directory that can be entered but not listed.
    for program, files in ((SEQGROW, {"7.alq": b""}), (SEQPACK, {"7.elf": ELF_7}), (SEQCHECK, {"7.elf": ELF_7})):
        with harness.Scratch() as s:
            for name, data in files.items():
                s.write(name, data)
            open_to_everyone(s)
            os.chmod(s.dir, 0o333)
            try:
                rc, err = run_as(prefix, s, program)
            finally:
                os.chmod(s.dir, 0o777)
            name = os.path.basename(program)
            f.equal(rc, 5, f"{name}, working directory at mode 0333: exit code (stderr {err!r})")
            f.check("Run-time error 5" in err, f"{name}, working directory at mode 0333: message {err!r}")
            f.check(not s.exists("7.log") and not s.exists("7.alq.bak"), f"{name}: nothing written")


def few_file_descriptors():
    resource.setrlimit(resource.RLIMIT_NOFILE, (4, 4))


def test_without_file_descriptors(f):
    with harness.Scratch() as s:
        s.write("7.alq", b"")
        proc = subprocess.run([SEQGROW], cwd=s.dir, capture_output=True, timeout=60,
                              preexec_fn=few_file_descriptors)
        err = proc.stderr.decode("latin-1")
        f.equal(proc.returncode, 4, f"seqgrow with 4 file descriptors: exit code (stderr {err!r})")
        f.check("Run-time error 4: seqs/: Too many open files" in err, f"seqgrow with 4 file descriptors: message {err!r}")


def main():
    f = harness.Failures()
    prefix = harness.unprivileged_prefix(SEQGROW)
    if prefix is None:
        print("skipped: unreadable directories (running as root without setpriv)")
    else:
        test_without_read_permission(f, prefix)
    test_without_file_descriptors(f)
    f.finish()


if __name__ == "__main__":
    main()
