"""-j N: seqgrow, seqpack and seqcheck on several processes at once leave
exactly what a run on one leaves: the screen, seqstat.dat, every file and
every backup, byte for byte. A fault that ends the run ends it as on one
process: every sequence before the failing one is complete, none after it
has replaced a file (it may have made new ones), and no temporary is
left."""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SEQGROW, SEQPACK = harness.SEQGROW, harness.SEQPACK
SEQCHECK = os.path.join(harness.BIN_DIR, "seqcheck")
EXAMPLE_276 = os.path.join(harness.SOURCE_DIR, "examples", "276.alq")
STARTS = range(2, 400)
# The limit of the seqgrow runs: 10^25 (limit mode, 1 25).
LIMIT = ["1", "25"]
WORKERS = 5
# The longest file the programs compare with its new contents in memory
# (platform/staged_replacement.h), and about how many of the files of
# STARTS are longer (sequences that run into a cycle).
COMPARED_BYTES = 1 << 18
LONG_FILES = 20
# A sequence whose expansion fails (a directory in place of its .elf).
FAILING = 200


def snapshot(s):
    """Every file of the directory (seqs/ too) with its bytes."""
    files = {}
    for root, _, names in os.walk(s.dir):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, s.dir)] = f.read()
    return files


def collection(s):
    """Empty .alq files for STARTS, 276 with its records, the same 276 in
    seqs/ (found twice: the second run replaces the first one's .elf), and
    an old 100.elf that goes further than the limit lets the new one go
    (kept as a backup, with its line on the screen)."""
    for n in STARTS:
        s.write(f"{n}.alq", b"")
    shutil.copy(EXAMPLE_276, s.path("276.alq"))
    os.makedirs(s.path("seqs"))
    shutil.copy(EXAMPLE_276, s.path("seqs/276.alq"))
    with harness.Scratch() as t:
        shutil.copy(EXAMPLE_276, t.path("276.alq"))
        subprocess.run([SEQGROW, "276"], cwd=t.dir, capture_output=True, check=True)
        s.write("100.elf", t.read("276.elf"))


def run(s, program, *args):
    proc = subprocess.run([program, *args], cwd=s.dir, capture_output=True, timeout=300)
    return proc.returncode, proc.stdout, proc.stderr


def same_runs(f, what, prepare, program, args, workers=WORKERS, new_names_may_differ=False):
    """The run with -j 1 and with -j WORKERS from the same files. After a
    fault the parallel run may have made new files for sequences after the
    failing one (a name that nothing held), but it has replaced none."""
    outcomes = []
    for j in (1, workers):
        with harness.Scratch() as s:
            prepare(s)
            code, out, err = run(s, program, "-j", str(j), *args)
            outcomes.append((code, out, err, snapshot(s)))
    (c1, o1, e1, f1), (cj, oj, ej, fj) = outcomes
    f.equal((cj, ej), (c1, e1), f"{what}: exit code and standard error with -j {workers}")
    f.check(oj == o1, f"{what}: the screen with -j {workers} differs")
    if new_names_may_differ:
        with harness.Scratch() as s:
            prepare(s)
            before = snapshot(s)
        replaced = sorted(n for n in before if fj.get(n) != f1.get(n) and n != "seqstat.dat")
        f.equal(replaced, [], f"{what}: files there before that the runs left differently, with -j {workers}")
        f.equal(sorted(set(f1) - set(fj)), [], f"{what}: files of the run on one process missing with -j {workers}")
    else:
        f.equal(sorted(set(f1) ^ set(fj)), [], f"{what}: files present in one run only, with -j {workers}")
    differing = sorted(n for n in f1 if n in fj and fj[n] != f1[n])
    f.equal(differing, [], f"{what}: files whose bytes differ with -j {workers}")
    return outcomes[0]


def test_seqgrow(f):
    code, out, _, files = same_runs(f, "seqgrow interval", collection, SEQGROW, ["1", "1000"] + LIMIT)
    f.check(code == 0 and b"kept as 100.elf.bak" in out, f"seqgrow: the run keeps a backup: {code} {out[-300:]!r}")
    same_runs(f, "seqgrow, every sequence", collection, SEQGROW, [])
    same_runs(f, "seqgrow --format=json", collection, SEQGROW, ["--format=json", "1", "1000"] + LIMIT)
    same_runs(f, "seqgrow --stop-at-cycle -a", collection, SEQGROW, ["--stop-at-cycle", "-a"])


def test_seqgrow_over_its_own_files(f):
    """A second run with a higher limit replaces the files of the sequences
    that went past the first one's: jobs that finish before their turn
    hand their replacements to the run."""
    def grown(s):
        collection(s)
        subprocess.run([SEQGROW, "1", "1000", "1", "10"], cwd=s.dir, capture_output=True, check=True)
    code, out, _, files = same_runs(f, "seqgrow over its own files", grown, SEQGROW, ["1", "1000"] + LIMIT)
    f.equal(code, 0, "seqgrow over its own files: exit code")
    f.check(not any(".tmp" in n for n in files), "seqgrow over its own files: no temporary")


def test_seqgrow_again_changes_nothing(f):
    """A second run with the same limit computes every file as it is: each
    .elf and .log short enough to be compared in memory stays the very file
    it was (the same inode, not touched), with -j 1 as with -j WORKERS; the
    longer ones (sequences that run into a cycle) are replaced by equal ones,
    and so is the 276.elf that the run writes twice (276 in seqs/ too)."""
    for j in (1, WORKERS):
        with harness.Scratch() as s:
            collection(s)
            args = ["-j", str(j), "1", "1000"] + LIMIT
            run(s, SEQGROW, *args)
            outputs = sorted(n for n in os.listdir(s.dir)
                             if n.endswith((".elf", ".log")) and n != "276.elf"
                             and os.path.getsize(s.path(n)) <= COMPARED_BYTES)
            before = {n: (os.stat(s.path(n)).st_ino, os.stat(s.path(n)).st_mtime_ns) for n in outputs}
            files = snapshot(s)
            code, _, err = run(s, SEQGROW, *args)
            f.equal((code, err), (0, b""), f"seqgrow again with -j {j}: exit code and standard error")
            after = {n: (os.stat(s.path(n)).st_ino, os.stat(s.path(n)).st_mtime_ns) for n in outputs}
            changed = sorted(n for n in outputs if after[n] != before[n])
            f.equal(changed, [], f"seqgrow again with -j {j}: files replaced or rewritten")
            again = snapshot(s)
            differing = sorted(n for n in files if n != "seqstat.dat" and again.get(n) != files[n])
            f.equal(differing, [], f"seqgrow again with -j {j}: files whose bytes differ")
            f.check(len(outputs) >= 2 * len(STARTS) - LONG_FILES, f"seqgrow again with -j {j}: only {len(outputs)} files")


def test_seqpack_and_seqcheck(f):
    def elf_collection(s):
        collection(s)
        subprocess.run([SEQGROW, "1", "1000"] + LIMIT, cwd=s.dir, capture_output=True, check=True)
        # One wrong line, so that a file is counted as left out.
        text = s.read("30.elf").replace(b" 0 .     30 = 2 * 3 * 5", b" 0 .     30 = 2 * 3 * 7")
        s.write("30.elf", text)
        for n in (40, 41):
            os.remove(s.path(f"{n}.alq"))
    same_runs(f, "seqpack", elf_collection, SEQPACK, [])
    same_runs(f, "seqcheck", elf_collection, SEQCHECK, [])


def test_fault_ends_the_run(f):
    """A directory named like the failing sequence's .elf: error 5."""
    def faulty(s):
        collection(s)
        os.mkdir(s.path(f"{FAILING}.elf"))
    code, out, err, files = same_runs(f, "seqgrow with a fault", faulty, SEQGROW, ["1", "1000"] + LIMIT,
                                      new_names_may_differ=True)
    f.equal(code, 5, f"seqgrow with a fault: exit code, stderr {err!r}")
    f.check(not any(".tmp" in n for n in files), "seqgrow with a fault: no temporary")


def main():
    f = harness.Failures()
    test_seqgrow(f)
    test_seqgrow_over_its_own_files(f)
    test_seqgrow_again_changes_nothing(f)
    test_seqpack_and_seqcheck(f)
    test_fault_ends_the_run(f)
    f.finish()


if __name__ == "__main__":
    main()
