"""The GP-made sequences of the differential whole-program tests, and the
runner that expands them with seqgrow and compares every file."""
import os
import random
from dataclasses import dataclass

import gp_oracle as g
import harness

# Well-known start values: long growers, sequences that reach 1, cycles,
# perfect numbers and sequences that run into a perfect number or an
# amicable pair and so go on to the index bound; and a prime.
WELL_KNOWN = [276, 552, 564, 660, 966, 1064, 1210, 2856, 10, 12, 25, 8128,
              28, 30, 95, 138, 1488, 8832, 11592, 1009]
# Sequences that end (1, a cycle value or the index bound) below 10^40, so
# that they can run with the default limit. 1264460 is a sociable cycle of
# four with a stored factor in every fourth term: its records wrap the 12-bit
# index sixteen times.
TERMINATING = [0, 1, 6, 10, 12, 25, 28, 30, 95, 138, 220, 1009, 1064, 1184,
               1210, 2620, 2856, 8128, 8832, 11592, 12496, 1264460]
# Growers whose .alq is cut after term k (k = -1: an empty file).
TRUNCATED = [(276, -1), (276, 3), (552, 40), (564, 150), (660, 0), (966, 12),
             (1488, 100), (138, 20), (3630, 60)]
LIMIT_EXPONENT = 40
RANDOM_SEED = 20240611
RANDOM_COUNT = 20
RANDOM_BELOW = 10 ** 6
INTERVAL = (0, RANDOM_BELOW)


def random_starts(count=RANDOM_COUNT, seed=RANDOM_SEED):
    rng = random.Random(seed)
    return sorted(set(rng.randrange(2, RANDOM_BELOW) for _ in range(count)) - set(WELL_KNOWN))


# 6k+1, 12k+1 and 18k+1 are prime for this k, so their product is a
# Carmichael number, all of whose primes are above the table.
CHERNICK_K = 10975
PRIMORIAL_281 = 1
for _p in range(2, 282):
    if all(_p % _d for _d in range(2, _p)):
        PRIMORIAL_281 *= _p

# Start values near 10^144 built from known primes: a small multiplier and
# GP expressions of the primes (GP is told them, so factor() needs no
# search). The test checks the property each name stands for.
BIG_STARTS = {
    # successor at or above the default limit, below 2^480
    "limit": (720720, ["nextprime(5 * 10^143 \\ 720720)"]),
    # a start value beyond the old 30-limb slot, 236 digits, about as long as
    # a file name can carry ("<name>.alq.tmpXXXXXX" within 255 bytes); its
    # successor is far above the limit. A term just below the slot bound
    # 2^1024 cannot be a file's base name.
    "beyond_slot": (720720, ["nextprime(95 * 10^234 \\ 720720)"]),
    # the same kind with a stored factor of 7 limbs for term 0
    "guided_limit": (720720, ["nextprime(10^30)", "nextprime(5 * 10^143 \\ (720720 * nextprime(10^30)))"]),
    # successor between 10^144 and the default limit: it does not stop there
    "between": (2, ["nextprime(10^144 + 10^126)"]),
    # a prime at or above the limit: reaching 1 wins over the limit
    "prime_above_limit": (1, [f"nextprime({g.DEFAULT_LIMIT})"]),
    # two large primes: not factorable without the stored one
    "two_large_primes": (2, ["nextprime(10^70)", "nextprime(10^73)"]),
    # the same above the limit: the unfinished line of term 0 is the last
    "two_large_above_limit": (2, ["nextprime(10^71)", "nextprime(10^73)"]),
    # 61 distinct primes (all primes up to 281 and a large one), six stored
    "many_primes": (PRIMORIAL_281, [f"nextprime(3 * 10^143 \\ {PRIMORIAL_281})"]),
    # the square of a prime above the table: stored as the single record
    # 65537; without it the cofactor 65537^2 * P cannot be factored
    "square_above_table": (720720 * 65537 ** 2, [f"nextprime(5 * 10^143 \\ {720720 * 65537 ** 2})"]),
    # the largest prime squared: stored although it is the largest
    "largest_squared": (720720, ["nextprime(10^69)", "nextprime(10^69)"]),
    # a stored factor of 15 limbs, the most a record holds
    "fifteen_limbs": (2, ["nextprime(2^236)", "nextprime(2^237)"]),
    # a prime of 30 full limbs, above the limit
    "prime_below_slot": (1, ["precprime(2^480 - 1)"]),
    # a power of two with the exponent 479
    "power_of_two": (2 ** 479, []),
    # after the small primes the cofactor is the Carmichael number
    # 65851 * 131701 * 197551, which passes the base-13 Fermat test: without
    # stored factors the strong test must reject it
    "carmichael_cofactor": (720720 * 2 ** 407, [str(6 * CHERNICK_K + 1), str(12 * CHERNICK_K + 1),
                                                str(18 * CHERNICK_K + 1)]),
}


def big_starts():
    """name -> (start value, its large primes)."""
    names = list(BIG_STARTS)
    exprs = [e for n in names for e in BIG_STARTS[n][1]]
    values = iter(g.gp_values(exprs))
    result = {}
    for n in names:
        multiplier, prime_exprs = BIG_STARTS[n]
        primes = [next(values) for _ in prime_exprs]
        start = multiplier
        for p in primes:
            start *= p
        result[n] = (start, primes)
    return result


@dataclass
class SeqFile:
    """One .alq file of a run: the GP sequence, the file's bytes, where it
    lies and how it was made (for the failure report)."""
    seq: g.GpSequence
    alq: bytes
    note: str
    subdir: str = ""
    upto: int = None

    @property
    def name(self):
        return str(self.seq.start)


def rule_file(seq, upto=None, subdir=""):
    note = "difficult-factor rule, all terms" if upto is None else f"difficult-factor rule, terms 0..{upto}"
    return SeqFile(seq, g.alq_bytes(seq, upto), note, subdir, upto)


def _reads_as_int32(name):
    try:
        value = int(name, 10)
    except ValueError:
        return None
    return value if -2 ** 31 <= value < 2 ** 31 else None


def expansion_order(files, params):
    """The files seqgrow expands for the parameters, in its order."""
    def in_dir(sub):
        return sorted((f for f in files if f.subdir == sub), key=lambda f: g.natural_key(f.name))
    if not params:
        return in_dir("seqs") + in_dir("")
    if len(params) == 1:
        here = [f for f in files if f.subdir == "" and f.name == str(params[0])]
        return here[:1] or [f for f in files if f.subdir == "seqs" and f.name == str(params[0])][:1]
    low, high = sorted((int(params[0]), int(params[1])))
    chosen = []
    for sub in ("", "seqs"):
        for f in in_dir(sub):
            value = _reads_as_int32(f.name)
            if value is not None and low <= value <= high:
                chosen.append(f)
    return chosen


def run_limit(params):
    if len(params) == 4:
        return g.effective_limit(int(str(params[2])), int(str(params[3])))
    return None


def first_difference(actual, expected):
    """(line number from 1, expected line, actual line) of the first
    difference of two texts split at LF, or None when they are equal."""
    if actual == expected:
        return None
    a = actual.split(b"\n") if isinstance(actual, bytes) else actual.split("\n")
    e = expected.split(b"\n") if isinstance(expected, bytes) else expected.split("\n")
    for k in range(max(len(a), len(e))):
        la = a[k] if k < len(a) else "<no line>"
        le = e[k] if k < len(e) else "<no line>"
        if la != le:
            return k + 1, le, la
    return len(e), "<same lines, different bytes>", ""


def _short(x, width=400):
    text = repr(x)
    return text if len(text) <= width else text[:width] + "..."


def compare(failures, what, actual, expected, context):
    diff = first_difference(actual, expected)
    if diff is None:
        return True
    line, exp, act = diff
    failures.check(False, f"{context}\n  {what} differs first at line {line}:\n"
                          f"    expected {_short(exp)}\n    actual   {_short(act)}")
    return False


def limit_text(limit):
    if limit == g.DEFAULT_LIMIT:
        return "gp_oracle.DEFAULT_LIMIT"
    if limit > 1 and 10 ** (len(str(limit)) - 1) == limit:
        return f"10**{len(str(limit)) - 1}"
    return str(limit)


def reproduce_hint(f, params):
    where = f"seqs/{f.name}.alq" if f.subdir else f"{f.name}.alq"
    full = "" if f.seq.full_upto == g.ALL_TERMS else f", full_upto={f.seq.full_upto}"
    return (f"start {f.name}, params {' '.join(map(str, params)) or '(none)'}; {where}: {f.note} "
            f"({len(f.alq)} bytes = gp_oracle.alq_bytes(gp_oracle.gp_sequence({f.name}, "
            f"{limit_text(f.seq.limit)}{full}), upto={f.upto}))")


def write_files(scratch, files):
    for f in files:
        scratch.write(os.path.join(f.subdir, f.name + ".alq"), f.alq)


def run_seqgrow(failures, title, files, params, expect=None, timeout=900):
    """Expands `files` in a scratch directory with seqgrow and the given
    parameters and compares stdout, seqstat.dat and every .elf and .log with
    the model (or with expect[name], an Expected, where given). Returns the
    list of Expected of the expanded sequences."""
    order = expansion_order(files, params)
    limit = run_limit(params)
    expected = [expect[f.name] if expect else
                g.expected_seqgrow(f.seq, f.alq, g.DEFAULT_LIMIT if limit is None else limit)
                for f in order]
    with harness.Scratch() as scratch:
        write_files(scratch, files)
        code, out, err = scratch.run(harness.SEQGROW, *params, timeout=timeout)
        context = f"[{title}] seqgrow {' '.join(map(str, params))}"
        failures.check(code == 0, f"{context}: exit code {code}, stderr {_short(err)}")
        compare(failures, "standard output", out, g.expected_screen(expected, limit), context)
        if scratch.exists("seqstat.dat"):
            compare(failures, "seqstat.dat", scratch.read("seqstat.dat"), g.expected_seqstat(expected), context)
        else:
            failures.check(False, f"{context}: no seqstat.dat")
        for f, e in zip(order, expected):
            hint = f"[{title}] {reproduce_hint(f, params)}; ending {e.ending}"
            for ext, data in ((".elf", e.elf), (".log", e.log)):
                if not scratch.exists(f.name + ext):
                    failures.check(False, f"{hint}\n  {f.name}{ext} was not written")
                    continue
                compare(failures, f.name + ext, scratch.read(f.name + ext), data, hint)
    endings = {}
    for e in expected:
        endings[e.ending] = endings.get(e.ending, 0) + 1
    print(f"[{title}] {len(expected)} sequences, {sum(len(e.elf_lines) for e in expected)} .elf lines; "
          + ", ".join(f"{k} {v}" for k, v in sorted(endings.items())))
    return expected


def unique_groups(files):
    """Splits files into groups in which every name occurs once."""
    groups = []
    for f in files:
        for group in groups:
            if all(other.name != f.name for other in group):
                group.append(f)
                break
        else:
            groups.append([f])
    return groups


@dataclass
class CaseSequences:
    growers: list        # GpSequence, limit 10^40
    terminating: list    # GpSequence, default limit
    truncated: list      # (GpSequence, k), limit 10^40, factored completely up to k
    big: dict            # name -> GpSequence, default limit
    big_unguided: dict   # name -> GpSequence for an empty .alq (GP factors nothing ahead)
    big_values: dict     # name -> (start, primes)


BIG_FULL_UPTO = {
    "limit": g.ALL_TERMS, "beyond_slot": g.ALL_TERMS, "guided_limit": g.ALL_TERMS,
    "between": 0, "prime_above_limit": g.ALL_TERMS, "two_large_primes": 0,
    "many_primes": g.ALL_TERMS, "square_above_table": g.ALL_TERMS, "largest_squared": g.ALL_TERMS,
    "fifteen_limbs": 0, "prime_below_slot": g.ALL_TERMS, "power_of_two": g.ALL_TERMS,
    "carmichael_cofactor": g.ALL_TERMS, "two_large_above_limit": 0,
}
# The big start values that are also expanded from an empty .alq.
BIG_UNGUIDED = ["two_large_primes", "many_primes", "square_above_table", "largest_squared", "fifteen_limbs",
                "carmichael_cofactor", "two_large_above_limit"]


def case_sequences():
    """All sequences of the differential tests, from one batch of GP runs."""
    limit_40 = 10 ** LIMIT_EXPONENT
    growers = sorted(set(WELL_KNOWN + random_starts()))
    big = big_starts()
    known_primes = [p for _, primes in big.values() for p in primes]
    specs = [(s, limit_40, g.ALL_TERMS) for s in growers]
    specs += [(s, g.DEFAULT_LIMIT, g.ALL_TERMS) for s in TERMINATING]
    specs += [(s, limit_40, k) for s, k in TRUNCATED]
    specs += [(big[name][0], g.DEFAULT_LIMIT, k) for name, k in BIG_FULL_UPTO.items()]
    specs += [(big[name][0], g.DEFAULT_LIMIT, -1) for name in BIG_UNGUIDED]
    seqs = iter(g.gp_sequences(specs, known_primes=known_primes))
    return CaseSequences(
        growers=[next(seqs) for _ in growers],
        terminating=[next(seqs) for _ in TERMINATING],
        truncated=[(next(seqs), k) for _, k in TRUNCATED],
        big={name: next(seqs) for name in BIG_FULL_UPTO},
        big_unguided={name: next(seqs) for name in BIG_UNGUIDED},
        big_values=big)
