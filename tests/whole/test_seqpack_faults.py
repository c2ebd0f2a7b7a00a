"""seqpack under faults: a missing .elf, a directory in its place, a write
that fails part-way, an unwritable directory. Each ends with the documented
DOS error number and a message naming the file; the old .alq is left
byte for byte as it was and no temporary file stays behind."""
import os
import resource
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import NOBODY, PRIME_TABLE_GREETING, SEQPACK, Failures, Scratch, unprivileged_prefix  # noqa: E402

OLD_ALQ = bytes(range(1, 41))  # stands for factors that cost days
ONE_RECORD_ELF = " 0 .     1018081 = 1009^2\r\n"
ONE_RECORD_ALQ = bytes([0x01, 0x00, 0xF1, 0x03])


def long_elf(lines):
    """Every line stores 257: four bytes of records per line."""
    return "".join(f" {i} .{' ' * (6 - len(str(i)))}66049 = 257^2\r\n" for i in range(lines))


def files(scratch):
    return sorted(n for n in os.listdir(scratch.dir) if n != "primetab.bin")


def run_with_file_size_limit(scratch, limit, *args):
    """Runs seqpack with writes beyond `limit` bytes refused by the system
    (EFBIG, as a full disk refuses them with ENOSPC)."""
    def limit_writes():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    proc = subprocess.run([SEQPACK, *args], cwd=scratch.dir, capture_output=True,
                          timeout=120, preexec_fn=limit_writes)
    return proc.returncode, proc.stdout.decode("latin-1"), proc.stderr.decode("latin-1")


def main():
    f = Failures()

    # A missing .elf named on the command line: error 2 before anything is
    # created; the old .alq stays.
    with Scratch() as s:
        s.write("564.alq", OLD_ALQ)
        s.write("564.ELF", ONE_RECORD_ELF)  # only a search would find it
        code, out, err = s.run(SEQPACK, "564")
        f.equal(code, 2, "missing .elf: exit code")
        f.check("564.elf" in err and "2" in err, f"missing .elf: stderr names the file: {err!r}")
        f.equal(out, PRIME_TABLE_GREETING + "\n564 : \n", "missing .elf: screen")
        f.equal(s.read("564.alq"), OLD_ALQ, "missing .elf: old .alq untouched")
        f.equal(files(s), ["564.ELF", "564.alq"], "missing .elf: nothing created")

    # A directory named like an .elf: error 5, nothing created.
    with Scratch() as s:
        os.mkdir(s.path("7.elf"))
        code, out, err = s.run(SEQPACK, "7")
        f.equal(code, 5, "directory 7.elf: exit code")
        f.check("7.elf" in err, f"directory 7.elf: stderr names it: {err!r}")
        f.equal(files(s), ["7.elf"], "directory 7.elf: nothing created")

    # The same found by the search, after a file that converts: the earlier
    # file keeps its new .alq, then the run stops with 5.
    with Scratch() as s:
        s.write("7.elf", ONE_RECORD_ELF)
        os.mkdir(s.path("9.elf"))
        s.write("9.alq", OLD_ALQ)
        code, out, err = s.run(SEQPACK)
        f.equal(code, 5, "directory found by the search: exit code")
        f.equal(out, PRIME_TABLE_GREETING + "\n7 : 0  \n9 : \n", "directory found by the search: screen")
        f.equal(s.read("7.alq"), ONE_RECORD_ALQ, "directory found by the search: earlier .alq written")
        f.equal(s.read("9.alq"), OLD_ALQ, "directory found by the search: its old .alq untouched")
        f.equal(files(s), ["7.alq", "7.elf", "9.alq", "9.elf"], "directory found by the search: no temporary")

    # A write that fails part-way (the records of 5000 lines are 20000
    # bytes; the system refuses everything past 4096): error 101, the old
    # .alq byte for byte as it was, and the temporary removed.
    with Scratch() as s:
        s.write("564.elf", long_elf(5000))
        s.write("564.alq", OLD_ALQ)
        code, out, err = run_with_file_size_limit(s, 4096, "564")
        f.equal(code, 101, f"write failing part-way: exit code ({err!r})")
        f.check("564.alq" in err, f"write failing part-way: stderr names the file: {err!r}")
        f.equal(s.read("564.alq"), OLD_ALQ, "write failing part-way: old .alq untouched")
        f.equal(files(s), ["564.alq", "564.elf"], "write failing part-way: no temporary left")
        # Without the limit the same conversion succeeds.
        code, out, err = s.run(SEQPACK, "564")
        f.equal((code, out), (0, PRIME_TABLE_GREETING + "\n564 : 4999  \n"), "without the limit: converted")
        f.equal(len(s.read("564.alq")), 20000, "without the limit: all records")

    # The same without an old .alq, where the new one is created in place:
    # the part written is removed again.
    with Scratch() as s:
        s.write("564.elf", long_elf(5000))
        code, out, err = run_with_file_size_limit(s, 4096, "564")
        f.equal(code, 101, f"new .alq failing part-way: exit code ({err!r})")
        f.check("564.alq" in err, f"new .alq failing part-way: stderr names the file: {err!r}")
        f.equal(files(s), ["564.elf"], "new .alq failing part-way: nothing left")

    # The .alq name taken by a directory: the rename fails with 5 and the
    # finished temporary is removed.
    with Scratch() as s:
        s.write("564.elf", ONE_RECORD_ELF)
        os.mkdir(s.path("564.alq"))
        code, out, err = s.run(SEQPACK, "564")
        f.equal(code, 5, f"directory in place of the .alq: exit code ({err!r})")
        f.equal(files(s), ["564.alq", "564.elf"], "directory in place of the .alq: no temporary left")
        f.check(os.path.isdir(s.path("564.alq")), "directory in place of the .alq: still there")

    # An unwritable directory: the temporary cannot be created, error 5, the
    # old .alq untouched. Permission bits do not stop the superuser, so as
    # root the program runs as "nobody" in a directory given to it.
    run_as = unprivileged_prefix(SEQPACK)
    if run_as is None:
        print("skipped: unwritable directory (root without setpriv)")
    else:
        with Scratch() as s:
            s.write("564.elf", ONE_RECORD_ELF)
            s.write("564.alq", OLD_ALQ)
            if run_as:
                for name in [".", *os.listdir(s.dir)]:
                    os.chown(s.path(name), NOBODY, NOBODY)
            os.chmod(s.dir, 0o555)
            try:
                proc = subprocess.run([*run_as, SEQPACK, "564"], cwd=s.dir, capture_output=True, timeout=60)
            finally:
                os.chmod(s.dir, 0o755)
            err = proc.stderr.decode("latin-1")
            f.equal(proc.returncode, 5, f"unwritable directory: exit code ({err!r})")
            f.check("564.alq" in err, f"unwritable directory: stderr names the file: {err!r}")
            f.equal(s.read("564.alq"), OLD_ALQ, "unwritable directory: old .alq untouched")
            f.equal(files(s), ["564.alq", "564.elf"], "unwritable directory: nothing created")

    f.finish()


if __name__ == "__main__":
    main()
