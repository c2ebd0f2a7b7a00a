#!/usr/bin/env python3
"""How a parallel run scales: the wall time of seqgrow (a first run, then a
second one over its own files), seqpack and seqcheck at -j 1, 2, 4, 8, 15
over a corpus, and each speed-up against -j 1.

    python3 bench/jobs_scaling.py --bin build/bin --corpus DIR [--repeat N] [--jobs 1 2 4 8 15]
                                  [--programs seqgrow regrow seqpack seqcheck] [--work DIR]

The corpus is a directory of .alq files and primetab.bin, e.g. what
../shared/peers/make_bench_corpus.sh writes (.elf files beside them are not
used: seqpack and seqcheck read the .elf files of the first seqgrow run).
The runs work in copies on a tmpfs (/dev/shm unless --work names another
place), so that disk writeback does not blur the times. Each time is the
median of --repeat runs (default 9); the runs of each -j alternate with
those of -j 1, so that a change in the machine's load falls on both. The
program is started with posix_spawn and waited for directly: the timer
holds little besides the program. A first seqgrow run finds a directory
without its outputs each time (removed between runs, not timed). After the
timings, every file and the screen of the largest -j are compared with
those of -j 1, and the script exits non-zero when they differ."""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PROGRAMS = ("seqgrow", "regrow", "seqpack", "seqcheck")
DEFAULT_JOBS = (1, 2, 4, 8, 15)
MS_PER_SECOND = 1000.0


def copy_corpus(corpus, target):
    os.makedirs(target)
    for name in os.listdir(corpus):
        if name.endswith(".alq") or name == "primetab.bin":
            shutil.copy(os.path.join(corpus, name), target)


def remove_outputs(directory):
    """Leaves the .alq files and primetab.bin: a directory for a first run."""
    for name in os.listdir(directory):
        if not (name.endswith(".alq") or name == "primetab.bin"):
            os.remove(os.path.join(directory, name))


def timed_run(program, directory, jobs):
    """Wall time in ms of one run, output to /dev/null; the exit code too."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    actions = [(os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)]
    cwd = os.getcwd()
    os.chdir(directory)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(program, [program, "-q", "-j", str(jobs)], os.environ, file_actions=actions)
        _, status = os.waitpid(pid, 0)
        elapsed = (time.perf_counter() - start) * MS_PER_SECOND
    finally:
        os.chdir(cwd)
        os.close(devnull)
    return elapsed, os.waitstatus_to_exitcode(status)


def place_of(program, places):
    return places["grow"] if program in ("seqgrow", "regrow") else places["pack"]


def executable(bin_dir, program):
    return os.path.join(bin_dir, "seqgrow" if program == "regrow" else program)


def measure(bin_dir, program, places, jobs_list, repeat):
    """Median times per -j, -j 1 alternating with each other count."""
    directory = place_of(program, places)
    exe = executable(bin_dir, program)
    times = {jobs: [] for jobs in jobs_list}
    for _ in range(repeat):
        for jobs in jobs_list:
            if program == "seqgrow":
                remove_outputs(directory)
            elapsed, code = timed_run(exe, directory, jobs)
            if code not in (0, 1):
                sys.exit(f"{program} -j {jobs} exited {code}")
            times[jobs].append(elapsed)
    return {jobs: statistics.median(t) for jobs, t in times.items()}


def snapshot(directory):
    return {name: open(os.path.join(directory, name), "rb").read() for name in sorted(os.listdir(directory))}


def same_as_one_job(bin_dir, program, places, jobs, work):
    """Whether -j `jobs` leaves the files and screen of -j 1."""
    source = place_of(program, places)
    results = []
    for count in (1, jobs):
        directory = os.path.join(work, f"check-{program}-{count}")
        shutil.copytree(source, directory)
        if program == "seqgrow":
            remove_outputs(directory)
        run = subprocess.run([executable(bin_dir, program), "-j", str(count)], cwd=directory, capture_output=True)
        results.append((run.returncode, run.stdout, run.stderr, snapshot(directory)))
    return results[0] == results[1]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--repeat", type=int, default=9)
    parser.add_argument("--jobs", type=int, nargs="+", default=list(DEFAULT_JOBS))
    parser.add_argument("--programs", nargs="+", default=list(PROGRAMS), choices=PROGRAMS)
    parser.add_argument("--work", default="/dev/shm" if os.access("/dev/shm", os.W_OK) else None)
    args = parser.parse_args()
    bin_dir = os.path.abspath(args.bin)
    jobs_list = sorted(set(args.jobs) | {1})
    work = tempfile.mkdtemp(prefix="seqtools-jobs-", dir=args.work)
    try:
        places = {"grow": os.path.join(work, "grow"), "pack": os.path.join(work, "pack")}
        copy_corpus(args.corpus, places["grow"])
        # seqpack and seqcheck read the .elf files of a first seqgrow run;
        # seqgrow's second run finds its own files.
        subprocess.run([executable(bin_dir, "seqgrow"), "-q"], cwd=places["grow"], check=True,
                       stdout=subprocess.DEVNULL)
        shutil.copytree(places["grow"], places["pack"])
        print(f"load {os.getloadavg()[0]:.1f}; median of {args.repeat} runs; on {work}")
        print(f"{'program':28s}" + "".join(f"{'-j ' + str(j):>16s}" for j in jobs_list))
        names = {"seqgrow": "seqgrow, first run", "regrow": "seqgrow, second run", "seqpack": "seqpack",
                 "seqcheck": "seqcheck"}
        differ = []
        for program in args.programs:
            medians = measure(bin_dir, program, places, jobs_list, args.repeat)
            one = medians[1]
            cells = [f"{one:10.1f} ms" if j == 1 else f"{one / medians[j]:6.2f}x ({medians[j]:5.1f})" for j in
                     jobs_list]
            print(f"{names[program]:28s}" + "".join(f"{c:>16s}" for c in cells), flush=True)
            if jobs_list[-1] > 1 and not same_as_one_job(bin_dir, program, places, jobs_list[-1], work):
                differ.append(program)
        print(f"load {os.getloadavg()[0]:.1f}")
        if differ:
            sys.exit("-j " + str(jobs_list[-1]) + " differs from -j 1: " + ", ".join(differ))
        print(f"-j {jobs_list[-1]}: every file and the screen as with -j 1")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
