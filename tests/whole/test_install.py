"""`cmake --install` of the tree under test puts the programs, their manual
pages and primetab.bin into the prefix, and the installed programs then run
in an empty directory without generating the prime table.

The programs look for the table in the directory compiled in
(SEQTOOLS_PRIME_DIR, by default <configured prefix>/share/seqtools/). The
test cannot install into a system prefix, so:

- When the configured prefix lies inside the build tree (configure with
  -DCMAKE_INSTALL_PREFIX=<build>/stage, say), the test installs there and
  also runs the installed seqgrow and seqpack in an empty directory: they
  must read the installed table, not generate one.
- Otherwise it installs with --prefix into a scratch directory (DESTDIR as
  well when SEQTOOLS_PRIME_DIR was set to a directory of its own), checks
  the files only, and checks that the install warns that the programs will
  not find the table there."""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import BIN_DIR, PRIME_TABLE_GREETING, SOURCE_DIR, Failures, prime_table_bytes  # noqa: E402

BUILD_DIR = os.path.dirname(os.path.abspath(BIN_DIR))
PROGRAMS = ["seqgrow", "seqpack", "seqplot", "seqcheck"]
# The ones whose tree may not have been written yet; the others must exist.
OPTIONAL_PROGRAMS = {"seqcheck"}
PRIME_DIRS_BEFORE_INSTALLED = ["/kq7/", "/tal/"]  # ./ and ../ are the test's own
TEN_ELF = b" 0 .     10 = 2 * 5\r\n 1 .     8 = 2^3\r\n 2 .     7 = 7\r\n"


def read_cache():
    values = {}
    with open(os.path.join(BUILD_DIR, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            name, sep, value = line.rstrip("\n").partition("=")
            if sep and not line.startswith(("#", "//")):
                values[name.split(":")[0]] = value
    return values


def inside(path, directory):
    path, directory = os.path.realpath(path), os.path.realpath(directory)
    return os.path.commonpath([path, directory]) == directory and path != directory


def run(command, cwd=None, env=None):
    proc = subprocess.run(command, cwd=cwd, env=env, capture_output=True, timeout=600)
    return proc.returncode, proc.stdout.decode("latin-1"), proc.stderr.decode("latin-1")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check_files(f, root, prefix, cache, prime_dir):
    """The files under root (the install's DESTDIR, or / without one)."""
    def under(path):
        return os.path.join(root, path.lstrip("/"))

    bindir = os.path.join(prefix, cache.get("CMAKE_INSTALL_BINDIR") or "bin")
    mandir = os.path.join(prefix, cache.get("CMAKE_INSTALL_MANDIR") or "share/man", "man1")
    version = cache["CMAKE_PROJECT_VERSION"]
    for program in PROGRAMS:
        if program in OPTIONAL_PROGRAMS and not os.path.exists(os.path.join(BIN_DIR, program)):
            continue
        path = under(os.path.join(bindir, program))
        if not f.check(os.path.isfile(path) and os.stat(path).st_mode & stat.S_IXUSR,
                       f"{path}: an installed executable"):
            continue
        code, out, err = run([path, "--version"])
        f.equal((code, out, err), (0, f"{program} {version}\n", ""), f"{path} --version")
    pages = sorted(n for n in os.listdir(os.path.join(SOURCE_DIR, "man")) if n.endswith(".1"))
    f.check(len(pages) >= 3, f"manual pages in man/: {pages}")
    for page in pages:
        path = under(os.path.join(mandir, page))
        if f.check(os.path.isfile(path), f"{path}: installed"):
            f.equal(read(path), read(os.path.join(SOURCE_DIR, "man", page)), f"{path}: contents")
    table = under(os.path.join(prime_dir, "primetab.bin"))
    if f.check(os.path.isfile(table), f"{table}: installed"):
        f.equal(read(table), prime_table_bytes(), f"{table}: the primes below 65536")


def check_installed_programs_find_the_table(f, bindir):
    """The installed programs, run where ./ and ../ hold no table, read the
    installed one and write none."""
    present = [d for d in PRIME_DIRS_BEFORE_INSTALLED if os.path.exists(d + "primetab.bin")]
    if present:
        print(f"SKIP the run of the installed programs: {present} hold a primetab.bin, "
              "which they would read first")
        return
    scratch = tempfile.mkdtemp(prefix="seqtools-install-run-")
    try:
        work = os.path.join(scratch, "parent", "work")
        os.makedirs(work)
        with open(os.path.join(work, "10.elf"), "wb") as out:
            out.write(TEN_ELF)
        for program, args, what in [("seqpack", ["10"], "10.alq"), ("seqgrow", ["10"], "10.elf")]:
            code, out, err = run([os.path.join(bindir, program), *args], cwd=work)
            f.equal((code, err), (0, ""), f"installed {program} {' '.join(args)}: exit code and stderr")
            f.check(out.startswith(PRIME_TABLE_GREETING) and "Generating Prime Table" not in out,
                    f"installed {program} reads the installed table: screen {out!r}")
            f.check(os.path.exists(os.path.join(work, what)), f"installed {program} wrote {what}")
        f.equal(sorted(os.listdir(work)), ["10.alq", "10.elf", "10.log", "seqstat.dat"],
                "files after the installed programs ran (no primetab.bin among them)")
        f.equal(read(os.path.join(work, "10.elf")), TEN_ELF, "10.elf regenerated by the installed seqgrow")
        f.equal(os.listdir(os.path.dirname(work)), ["work"], "nothing written to ../")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    f = Failures()
    cache = read_cache()
    cmake = cache.get("CMAKE_COMMAND") or "cmake"
    configured_prefix = cache["CMAKE_INSTALL_PREFIX"]
    default_prime_dir = configured_prefix + "/share/seqtools/"
    # An empty setting stands for the default.
    prime_dir = cache.get("SEQTOOLS_PRIME_DIR") or default_prime_dir
    env = {k: v for k, v in os.environ.items() if k != "DESTDIR"}

    if inside(configured_prefix, BUILD_DIR) and prime_dir == default_prime_dir:
        shutil.rmtree(configured_prefix, ignore_errors=True)
        code, out, err = run([cmake, "--install", BUILD_DIR], env=env)
        f.equal(code, 0, f"cmake --install {BUILD_DIR}: exit code; {err}")
        f.check("Warning" not in err, f"no warning for the configured prefix: {err}")
        check_files(f, "/", configured_prefix, cache, prime_dir)
        check_installed_programs_find_the_table(f, os.path.join(configured_prefix, "bin"))
        f.finish()
        return

    scratch = tempfile.mkdtemp(prefix="seqtools-install-")
    try:
        prefix = os.path.join(scratch, "prefix")
        if prime_dir == default_prime_dir:
            # The table follows the prefix given at install time.
            root, installed_prime_dir = "/", os.path.join(prefix, "share/seqtools/")
        else:
            # A directory of its own is installed to as it is: stage it.
            root, installed_prime_dir = os.path.join(scratch, "root"), prime_dir
            env["DESTDIR"] = root
        code, out, err = run([cmake, "--install", BUILD_DIR, "--prefix", prefix], env=env)
        f.equal(code, 0, f"cmake --install {BUILD_DIR} --prefix {prefix}: exit code; {err}")
        if prime_dir == default_prime_dir:
            f.check(f"programs look for it in {prime_dir} " in " ".join(err.split()),
                    f"the install warns that the programs look in {prime_dir}: {err!r}")
        check_files(f, root, prefix, cache, installed_prime_dir)
        print(f"the programs look for primetab.bin in {prime_dir}, not where the test installed: "
              "checked the files only")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    f.finish()


if __name__ == "__main__":
    main()
