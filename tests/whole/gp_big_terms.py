"""Sequences with terms of 150 to 240 digits, made with PARI/GP so that
every factorization the files hold is known without factoring anything
hard, and what seqgrow and seqpack must write for them.

A start value is a product of known primes of 20 to 160 digits and a small
multiplier. Two kinds:

  - closing: the successor of the start value is at or above the default
    limit, so the sequence is line 0 with its factorization and the
    closing line of index 1;
  - semiprime: the start value is r * p with p = T - r - 1, so that its
    successor r + p + 1 is a chosen product T of known primes below the
    default limit; the sequence goes on from T while GP can finish each
    factorization with trial division up to TRIAL_BOUND and one prime
    above it, and ends with the unfinished line of the first term it cannot.

Start values stay below 10^START_DIGITS: the start value is the file's
base name, and "<name>.alq.tmpXXXXXX", the name of seqpack's temporary
file, must stay within the 255 bytes a file name may have. seqgrow's limit
mode only takes interval bounds of 32 bits, so these sequences (whose names
are far bigger) are expanded with the default limit.

Every search starts from a fixed value and takes the next primes in turn,
so the sequences are the same on every run. Every call runs gp afresh, in
well under a second: nothing is cached.
"""
import subprocess
from dataclasses import dataclass

import gp_oracle as g

# A start value has at most this many digits (see above).
START_DIGITS = 240
# Terms beyond the prime table that GP finishes by trial division: primes up
# to this bound and one prime above it.
TRIAL_BOUND = 10 ** 6
# The widest factor an old record holds; 16 to 32 limbs take an extended
# record (a 0 limb count in the head word, then a word with the count).
RECORD_LIMBS = g.MAX_FACTOR_LIMBS
EXTENDED_LIMBS = 32

# name -> (multiplier, [(GP expression of a prime, exponent), ...]); the
# primes are distinct and above the multiplier's.
CLOSING = {
    # the smallest extended record (16 limbs) beside a 150-digit largest prime
    "extended_smallest": (120, [("nextprime(2^240)", 1), ("nextprime(10^149)", 1)]),
    # the largest prime of an old record and the smallest of an extended one
    "record_boundary": (252, [("precprime(2^240)", 1), ("nextprime(2^240)", 1), ("nextprime(10^79)", 1)]),
    # two extended records for one term
    "two_extended": (6, [("nextprime(2^241)", 1), ("nextprime(2^260)", 1), ("nextprime(10^84)", 1)]),
    # the largest prime squared is stored: 22 limbs, after a 20-digit prime
    "squared_largest": (30030, [("nextprime(10^19)", 1), ("nextprime(10^104)", 2)]),
    # 25 limbs, the widest stored factor a start value of 240 digits can have
    "widest_stored": (2, [("nextprime(2^396)", 2)]),
    # a 160-digit largest prime
    "largest_160_digits": (6, [("nextprime(2^250)", 1), ("nextprime(10^159)", 1)]),
    # a start value of 151 digits, just above the old slot
    "start_151_digits": (12, [("nextprime(10^24)", 1), ("nextprime(10^124)", 1)]),
    # old records only, of 4 to 13 limbs, in a term far above the old slot
    "old_records": (96, [("nextprime(10^19)", 1), ("nextprime(10^29)", 1), ("nextprime(10^39)", 1),
                         ("nextprime(10^59)", 1), ("nextprime(10^79)", 1)]),
}

# name -> (T's multiplier (odd), T's fixed primes, GP expression from which
# T's largest prime is searched, terms after T that must factor,
# GP expression from which r is searched).
SEMIPRIME = {
    # r of 16 limbs stored for term 0; T stores a 30-digit prime for term 1;
    # the term after T factors as well
    "semiprime_extended": (315, [("nextprime(10^29)", 1)], "10^109", 2, "2^245"),
    # r of 13 limbs; T stores a prime of 15 limbs, the widest of an old record
    "semiprime_old_records": (15, [("nextprime(2^225)", 1)], "2^235", 0, "2^200"),
}

_GP_PROGRAM = r"""
default(parisizemax, 2^31);
\\ The factorization of n when trial division up to B and the primes made
\\ known by addprimes() leave at most a prime; 0 otherwise.
big_complete(n, B) = {
  my(f = factor(n, B));
  for (k = 1, #f~, if (f[k,1] > B && !ispseudoprime(f[k,1]), return(0)));
  f
};
\\ Whether the `need` terms after n (factorization f) all factor so.
successors_factor(n, f, need, B) = {
  my(N);
  for (k = 1, need,
    N = sigma([n, f]) - n;
    f = big_complete(N, B);
    if (f == 0, return(0));
    n = N);
  1
};
big_line(tag, i, n, f) = {
  my(s = Str(tag, " ", i, " ", n));
  for (k = 1, #f~, s = Str(s, " ", f[k,1], "^", f[k,2]));
  print(s)
};
\\ The sequence from n on: F lines while the factorizations are complete;
\\ then N and the successor at or above the limit L, or P and the first term
\\ that does not factor, followed by Q lines with its primes up to B.
big_run(name, n, f, B, L) = {
  my(i = 0, N, h);
  print("S ", name);
  while (1,
    big_line("F", i, n, f);
    N = sigma([n, f]) - n;
    if (N >= L || N == 1, print("N ", N); print("E"); return);
    h = big_complete(N, B);
    i++;
    if (h == 0,
      h = factor(N, B);
      print("P ", i, " ", N);
      for (k = 1, #h~, if (h[k,1] <= B, print("Q ", h[k,1], " ", h[k,2])));
      print("E");
      return);
    n = N; f = h)
};
\\ T = m * (fixed part) * P, P the first prime after P0 for which the `need`
\\ terms after T factor; returns [T, its factorization].
searched_product(m, fixed, P0, need, B) = {
  my(P = P0, f, T);
  while (1,
    P = nextprime(P + 1);
    f = matreduce(matconcat([factor(m); fixed; [P, 1]]));
    T = m * factorback(fixed) * P;
    if (successors_factor(T, f, need, B), return([T, f])))
};
\\ The semiprime r * p whose successor is T (odd): r the first prime after
\\ r0 for which p = T - r - 1 is a prime above r.
semiprime_before(T, r0) = {
  my(r = r0, p);
  while (1,
    r = nextprime(r + 1);
    p = T - r - 1;
    if (p > r && ispseudoprime(p), return([r * p, [r, 1; p, 1]])))
};
"""


@dataclass
class BigSequence:
    """A sequence as GP made it: terms[i] with factors[i] (sorted (prime,
    exponent)) for every complete line; then either `successor` (at or above
    the limit: the closing line) or `unfactored`, the first term that does not
    factor, with `partial`, its prime factors up to TRIAL_BOUND."""
    name: str
    terms: list
    factors: list
    successor: int = None
    unfactored: int = None
    partial: list = None

    @property
    def start(self):
        return self.terms[0]

    @property
    def file_name(self):
        """The base name of the sequence's files: its start value."""
        return str(self.start)


def _closing_script(name, multiplier, primes):
    fixed = "[" + "; ".join(f"{expr}, {e}" for expr, e in primes) + "]"
    return (f"my_f = matreduce(matconcat([factor({multiplier}); {fixed}]));\n"
            f"big_run(\"{name}\", factorback(my_f), my_f, {TRIAL_BOUND}, {g.DEFAULT_LIMIT});\n")


def _semiprime_script(name, multiplier, primes, largest_from, need, r_from):
    fixed = "[" + "; ".join(f"{expr}, {e}" for expr, e in primes) + "]"
    return (f"my_t = searched_product({multiplier}, {fixed}, {largest_from}, {need}, {TRIAL_BOUND});\n"
            f"my_s = semiprime_before(my_t[1], {r_from});\n"
            f"addprimes(select(q -> q > {TRIAL_BOUND}, my_t[2][, 1]~));\n"
            f"big_run(\"{name}\", my_s[1], my_s[2], {TRIAL_BOUND}, {g.DEFAULT_LIMIT});\n")


def _parse(text):
    sequences = {}
    current = None
    for line in text.splitlines():
        if not line:
            continue
        tag, _, rest = line.partition(" ")
        parts = rest.split()
        if tag == "S":
            current = BigSequence(rest, [], [])
        elif tag == "F":
            index, n = int(parts[0]), int(parts[1])
            factors = [tuple(map(int, item.split("^"))) for item in parts[2:]]
            if index != len(current.terms):
                raise g.ModelError(f"gp skipped an index in {current.name}")
            current.terms.append(n)
            current.factors.append(factors)
        elif tag == "N":
            current.successor = int(rest)
        elif tag == "P":
            current.unfactored = int(parts[1])
            current.partial = []
        elif tag == "Q":
            current.partial.append((int(parts[0]), int(parts[1])))
        elif tag == "E":
            sequences[current.name] = current
            current = None
        else:
            raise g.ModelError(f"unexpected gp output line: {line[:200]}")
    return sequences


def _check(seq):
    """The sequence must be what GP claims: each factorization multiplies out
    and each term is the successor of the one before."""
    for index, (n, factors) in enumerate(zip(seq.terms, seq.factors)):
        product = 1
        for p, e in factors:
            product *= p ** e
        if product != n or any(a[0] >= b[0] for a, b in zip(factors, factors[1:])):
            raise g.ModelError(f"{seq.name}: term {index} does not multiply out")
        if index and n != g.sigma(seq.factors[index - 1]) - seq.terms[index - 1]:
            raise g.ModelError(f"{seq.name}: term {index} is not the successor of the one before")
    following = g.sigma(seq.factors[-1]) - seq.terms[-1]
    if following != (seq.successor if seq.successor is not None else seq.unfactored):
        raise g.ModelError(f"{seq.name}: the last value is not the successor of the last term")


def big_sequences():
    """name -> BigSequence for every sequence of CLOSING and SEMIPRIME."""
    script = [_GP_PROGRAM]
    script += [_closing_script(name, m, primes) for name, (m, primes) in CLOSING.items()]
    script += [_semiprime_script(name, *spec) for name, spec in SEMIPRIME.items()]
    script.append("quit;\n")
    proc = subprocess.run(g._gp_command(), input="".join(script), capture_output=True, text=True)
    if proc.returncode != 0 or g._gp_errors(proc.stderr):
        raise g.ModelError(f"gp failed ({proc.returncode}): {proc.stderr[:2000]}")
    sequences = _parse(proc.stdout)
    if set(sequences) != set(CLOSING) | set(SEMIPRIME):
        raise g.ModelError(f"gp gave the sequences {sorted(sequences)}")
    for seq in sequences.values():
        _check(seq)
    return sequences


# ---------------------------------------------------------------------------
# The .alq with old and extended records.

def limbs_of(p):
    limbs = []
    while p:
        limbs.append(p & g.LIMB_MASK)
        p >>= g.LIMB_BITS
    return limbs


def record_words(index, p):
    """One stored factor: an old record up to 15 limbs, an extended one
    (head word with the count 0, then the count) for 16 to 32."""
    limbs = limbs_of(p)
    head = (index & g.INDEX_FIELD_MASK) << 4
    if len(limbs) <= RECORD_LIMBS:
        return [head | len(limbs)] + limbs
    if len(limbs) > EXTENDED_LIMBS:
        raise g.ModelError(f"a stored factor of {len(limbs)} limbs has no record")
    return [head, len(limbs)] + limbs


def stored_factors(seq):
    """(index, prime) of every difficult factor of the complete lines."""
    return [(i, p) for i, f in enumerate(seq.factors) for p in g.difficult_factors(f)]


def alq_bytes(seq):
    words = [w for i, p in stored_factors(seq) for w in record_words(i, p)]
    return g.words_to_bytes(words)


# ---------------------------------------------------------------------------
# What seqgrow writes when it expands the .alq with the default limit.

def complete_lines(seq):
    return [g.index_prefix(i) + str(n) + " = " + g.factor_text(f)
            for i, (n, f) in enumerate(zip(seq.terms, seq.factors))]


def last_value(seq):
    return seq.successor if seq.successor is not None else seq.unfactored


def last_line(seq):
    """The closing line at the limit or the unfinished line."""
    index = len(seq.terms)
    if seq.successor is not None:
        return g.index_prefix(index) + str(seq.successor)
    return g.index_prefix(index) + str(seq.unfactored) + " = "


def partial_line(seq):
    """The last line as a download lists it: the known factors only."""
    return g.index_prefix(len(seq.terms)) + str(seq.unfactored) + " = " + g.factor_text(seq.partial)


def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def expected_elf(seq):
    return crlf(complete_lines(seq) + [last_line(seq)])


def expected_log(seq):
    values = seq.terms + [last_value(seq)]
    return crlf([g.log_line(0, values[0])] + [g.log_line(i, v) for i, v in enumerate(values) if i])


def expected_summary(seq):
    values = seq.terms + [last_value(seq)]
    largest, largest_index = 0, None
    for i, v in enumerate(values):
        if i and v > largest:
            largest, largest_index = v, i
    return g.summary_line(seq.start, len(seq.terms), last_value(seq), largest, largest_index)
