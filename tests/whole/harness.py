"""Shared helpers of the whole-program tests: run the real programs in
scratch directories and compare what they write byte for byte."""
import os
import shutil
import subprocess
import sys
import tempfile

SOURCE_DIR = os.environ.get("SEQTOOLS_SOURCE_DIR",
                            os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BIN_DIR = os.environ.get("SEQTOOLS_BIN_DIR", os.path.join(SOURCE_DIR, "build", "bin"))
SEQGROW = os.path.join(BIN_DIR, "seqgrow")
SEQPACK = os.path.join(BIN_DIR, "seqpack")

_prime_table = None


def prime_table_bytes():
    """The 13084-byte primetab.bin: the primes below 65536 as 16-bit LE words."""
    global _prime_table
    if _prime_table is None:
        limit = 65536
        sieve = bytearray([1]) * limit
        sieve[0] = sieve[1] = 0
        for p in range(2, 256):
            if sieve[p]:
                sieve[p * p::p] = bytearray(len(range(p * p, limit, p)))
        _prime_table = b"".join(p.to_bytes(2, "little") for p in range(limit) if sieve[p])
    return _prime_table


def copied_directory(files_from, names, prefix="seqtools-"):
    """A new temporary directory holding primetab.bin and copies of the named
    files of `files_from`; the caller removes it."""
    work = tempfile.mkdtemp(prefix=prefix)
    with open(os.path.join(work, "primetab.bin"), "wb") as f:
        f.write(prime_table_bytes())
    for name in names:
        shutil.copyfile(os.path.join(files_from, name), os.path.join(work, name))
    return work


# The size of the tmpfs that full_file fills.
FULL_DISK_BYTES = 65536


class Scratch:
    """A temporary working directory holding primetab.bin, removed on exit."""

    def __init__(self, with_prime_table=True):
        self.dir = tempfile.mkdtemp(prefix="seqtools-")
        self._mounts = []
        self._disks = []
        if with_prime_table:
            self.write("primetab.bin", prime_table_bytes())

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for mount_point in self._mounts:
            subprocess.run(["umount", "-l", mount_point], capture_output=True)
        for disk in self._disks:
            os.rmdir(disk)
        shutil.rmtree(self.dir, ignore_errors=True)

    def full_file(self, name):
        """Makes `name` a regular file on a full disk: every write to it
        fails with ENOSPC. It is a file of a tiny tmpfs, filled up, mounted
        over `name`; needs the superuser. Returns False (after a line saying
        so) where that cannot be done."""
        disk = tempfile.mkdtemp(prefix="seqtools-full-")
        mounted = os.geteuid() == 0 and subprocess.run(
            ["mount", "-t", "tmpfs", "-o", f"size={FULL_DISK_BYTES}", "tmpfs", disk],
            capture_output=True).returncode == 0
        if not mounted:
            os.rmdir(disk)
            print(f"skipped: {name} on a full disk (mounting a tmpfs needs the superuser)")
            return False
        self._disks.append(disk)
        self._mounts.insert(0, disk)
        inner = os.path.join(disk, "full")
        open(inner, "wb").close()
        try:
            with open(os.path.join(disk, "filler"), "wb", buffering=0) as filler:
                while True:
                    filler.write(bytes(FULL_DISK_BYTES))
        except OSError:
            pass
        self.write(name, b"")
        subprocess.run(["mount", "--bind", inner, self.path(name)], check=True)
        self._mounts.insert(0, self.path(name))
        return True

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def exists(self, name):
        return os.path.exists(self.path(name))

    def run(self, program, *args, timeout=600):
        """Runs a program here; returns (exit code, stdout text, stderr text)."""
        proc = subprocess.run([program, *map(str, args)], cwd=self.dir,
                              capture_output=True, timeout=timeout)
        return proc.returncode, proc.stdout.decode("latin-1"), proc.stderr.decode("latin-1")


class SmallDiskScratch(Scratch):
    """A scratch directory on a small tmpfs of its own (mounted over it),
    which fill() fills up: then every write in it fails with ENOSPC.
    Needs the superuser: `mounted` says whether it worked (when not, the
    directory is an ordinary one and the caller skips its case)."""

    def __init__(self, size=1 << 20):
        super().__init__(with_prime_table=False)
        self.mounted = os.geteuid() == 0 and subprocess.run(
            ["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", self.dir], capture_output=True).returncode == 0
        if self.mounted:
            self.write("primetab.bin", prime_table_bytes())

    def skip(self, what):
        """True, after a line saying so, when the disk could not be made."""
        if not self.mounted:
            print(f"skipped: {what} (mounting a tmpfs needs the superuser)")
        return not self.mounted

    def fill(self):
        try:
            with open(self.path("filler"), "wb", buffering=0) as filler:
                while True:
                    filler.write(bytes(4096))
        except OSError:
            pass

    def __exit__(self, *exc):
        if self.mounted:
            subprocess.run(["umount", "-l", self.dir], capture_output=True)
        super().__exit__(*exc)


PRIME_TABLE_GREETING = "Primetable is being read now!    65521\n"

# The user and group "nobody", for runs without the superuser's rights.
NOBODY = 65534


def unprivileged_prefix(program):
    """The command prefix that runs `program` without the superuser's rights
    (permission bits do not stop root): [] when not root, setpriv as nobody
    when root, or None when that is not possible."""
    if os.geteuid() != 0:
        return []
    for setpriv in ("/usr/bin/setpriv", "/bin/setpriv"):
        if os.access(setpriv, os.X_OK):
            prefix = [setpriv, f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]
            probe = subprocess.run([*prefix, "test", "-x", program], capture_output=True, timeout=60)
            if probe.returncode == 0:
                return prefix
    return None


class Failures:
    """Collects failed checks and reports them all at the end."""

    def __init__(self):
        self.messages = []

    def check(self, condition, message):
        if not condition:
            self.messages.append(message)
        return condition

    def equal(self, actual, expected, what):
        if actual != expected:
            self.messages.append(f"{what}:\n  expected {expected!r}\n  actual   {actual!r}")
            return False
        return True

    def finish(self):
        for m in self.messages:
            print("FAIL:", m)
        if self.messages:
            sys.exit(1)
        print("all checks passed")
