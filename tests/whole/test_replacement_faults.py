"""Every way the programs replace a file, against the faults that stop a
write half-way: a full disk (a small tmpfs, filled up), the file size limit
with SIGXFSZ at its default (as `ulimit -f` leaves it), and SIGKILL at
random moments. Whatever happens, each name holds either the old bytes or
the new ones, whole; a backup that exists was announced on the screen
(unless the run was killed), and a run that ends with an error leaves no
temporary behind. A disk-full case needs the superuser (it mounts a tmpfs)
and is skipped with a line otherwise.

The paths: seqgrow's staged replacement of an .elf, seqgrow keeping an old
.elf that goes further as a backup, seqpack replacing an .alq, appending
the old .alq's records to the new one, keeping the old .alq as a backup,
and writing a new .alq where there was none."""
import os
import random
import resource
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SEQGROW, SEQPACK = harness.SEQGROW, harness.SEQPACK
EXAMPLE_ALQ = os.path.join(harness.SOURCE_DIR, "examples", "276.alq")
# Below the size of every file written here but the smallest .alq.
FILE_SIZE_LIMIT = 1024
KILLS_PER_PATH = 12
# The exit codes of a run that did its job: all of it, or all but the lines
# it reports as not stored.
DONE = (0, 65)
# Index of a line of 276.elf with two prime factors above 65536 (97379 and
# 511787): written as their product, it gives the new .alq another record.
MERGED_LINE = 58


def full_276():
    """The whole 276.elf and 276.alq, as the programs write them."""
    with harness.Scratch() as s:
        shutil.copy(EXAMPLE_ALQ, s.path("276.alq"))
        subprocess.run([SEQGROW, "276"], cwd=s.dir, capture_output=True, check=True)
        return s.read("276.elf"), s.read("276.alq")


def lines(elf, first, last):
    return b"\r\n".join(elf.split(b"\r\n")[first:last + 1]) + b"\r\n"


def merged(elf_lines):
    """The .elf with line MERGED_LINE's two large primes written as one."""
    out = []
    for line in elf_lines.split(b"\r\n"):
        if line.startswith(f"{MERGED_LINE:2d} .".encode()) or line.startswith(f" {MERGED_LINE} .".encode()):
            line = line.replace(b"97379 * 511787", str(97379 * 511787).encode())
        out.append(line)
    return b"\r\n".join(out)


def paths(elf, alq):
    """(title, files before, command, the names that are replaced)."""
    short = lines(elf, 0, 300)
    wrong = short.replace(b" 3 .     1104 = 2^4 * 3 * 23", b" 3 .     1104 = 2^4 * 3 * 29")
    return [
        ("seqgrow, staged .elf", {"276.alq": alq, "276.elf": lines(elf, 0, 100)}, [SEQGROW, "276"], ["276.elf"]),
        ("seqgrow, old .elf kept as backup", {"276.alq": alq, "276.elf": elf},
         [SEQGROW, "276", "276", "1", "30"], ["276.elf"]),
        ("seqpack, .alq replaced", {"276.elf": elf, "276.alq": b"\x00\x00"}, [SEQPACK, "276"], ["276.alq"]),
        ("seqpack, records appended", {"276.elf": merged(short), "276.alq": alq}, [SEQPACK, "276"], ["276.alq"]),
        ("seqpack, old .alq kept as backup", {"276.elf": wrong, "276.alq": alq}, [SEQPACK, "276"], ["276.alq"]),
        ("seqpack, new .alq", {"276.elf": elf}, [SEQPACK, "276"], ["276.alq"]),
    ]


def set_up(s, files):
    for name, data in files.items():
        s.write(name, data)


def outcome_of_clean_run(files, command):
    with harness.Scratch() as s:
        set_up(s, files)
        proc = subprocess.run(command, cwd=s.dir, capture_output=True)
        assert proc.returncode in DONE, (command, proc.stdout, proc.stderr)
        return {n: s.read(n) for n in os.listdir(s.dir)}, proc.stdout.decode("latin-1")


def check_names(f, s, files, new, targets, what):
    for name in targets:
        data = s.read(name) if s.exists(name) else None
        f.check(data in (files.get(name), new.get(name)), f"{what}: {name} holds neither the old nor the new bytes")


def check_backups(f, s, files, out, what, killed=False):
    for name in os.listdir(s.dir):
        if ".bak" in name:
            f.check(s.read(name) == files.get(name.split(".bak")[0]), f"{what}: {name} is not the old file")
            f.check(killed or f"kept as {name}" in out, f"{what}: {name} not announced: {out!r}")


def no_temporaries(f, s, what):
    left = [n for n in os.listdir(s.dir) if ".tmp" in n]
    f.equal(left, [], f"{what}: temporaries left")


def check_outcome(f, s, proc, files, new, targets, what):
    """A run that met a fault: done, or error 101; old or new bytes under
    each name, backups announced, no temporary."""
    out, err = proc.stdout.decode("latin-1"), proc.stderr.decode("latin-1")
    f.check(proc.returncode in DONE or (proc.returncode == 101 and "Run-time error 101" in err),
            f"{what}: exit {proc.returncode}, stderr {err!r}")
    check_names(f, s, files, new, targets, what)
    check_backups(f, s, files, out, what)
    no_temporaries(f, s, what)


def limited_file_size():
    signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
    resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_SIZE_LIMIT, FILE_SIZE_LIMIT))


def fault_file_size(f, title, files, command, targets, new):
    with harness.Scratch() as s:
        set_up(s, files)
        proc = subprocess.run(command, cwd=s.dir, capture_output=True, preexec_fn=limited_file_size)
        check_outcome(f, s, proc, files, new, targets, f"{title}, file size limit")


def fault_full_disk(f, title, files, command, targets, new):
    with harness.SmallDiskScratch() as s:
        if s.skip(f"{title} on a full disk"):
            return
        set_up(s, files)
        s.fill()
        proc = subprocess.run(command, cwd=s.dir, capture_output=True)
        check_outcome(f, s, proc, files, new, targets, f"{title}, full disk")


def fault_kills(f, title, files, command, targets, new, rng):
    started = time.monotonic()
    outcome_of_clean_run(files, command)
    duration = time.monotonic() - started
    for k in range(KILLS_PER_PATH):
        with harness.Scratch() as s:
            set_up(s, files)
            proc = subprocess.Popen(command, cwd=s.dir, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0, duration))
            proc.kill()
            proc.wait()
            what = f"{title}, kill {k}"
            check_names(f, s, files, new, targets, what)
            check_backups(f, s, files, "", what, killed=True)


def main():
    f = harness.Failures()
    elf, alq = full_276()
    rng = random.Random(20261231)
    for title, files, command, targets in paths(elf, alq):
        new, out = outcome_of_clean_run(files, command)
        # The set-up makes the path it names.
        changed = [n for n in targets if new.get(n) != files.get(n)]
        f.check(changed == targets, f"{title}: the clean run replaces {targets}, changed {changed}; {out!r}")
        if "backup" in title:
            f.check("kept as" in out, f"{title}: the clean run keeps a backup: {out!r}")
        if "appended" in title:
            f.check("Kept from the old" in out, f"{title}: the clean run appends records: {out!r}")
        fault_file_size(f, title, files, command, targets, new)
        fault_full_disk(f, title, files, command, targets, new)
        fault_kills(f, title, files, command, targets, new, rng)
    f.finish()


if __name__ == "__main__":
    main()
