"""An independent model of what seqgrow and seqpack must write.

PARI/GP does the number theory: it computes the true aliquot sequence of a
start value with complete factorizations (factor()), batched one gp process
per group of sequences. Python then builds from those factorizations

  - the .alq bytes by the difficult-factor rule (optionally only the records
    of terms 0 .. k, as if the file had been cut there),
  - the .elf, .log and summary line that seqgrow must write when it reads
    such a file: the guided way (short pass, stored factors, remainder)
    is modelled arithmetically, the unguided way after the file's end from
    GP's factorization (a term whose part above the prime table is neither
    1 nor a single prime with exponent 1 cannot be factored),
  - the screen output and seqstat.dat of a whole run.

Nothing is cached: every call runs gp afresh.
"""
import functools
import os
import shutil
import subprocess
import tempfile
from dataclasses import dataclass, field
from decimal import Decimal, localcontext
from fractions import Fraction

from harness import PRIME_TABLE_GREETING

# The double nearest to 1e144, taken as the integer it represents exactly.
DEFAULT_LIMIT = 5770611636116085 << 426
# A term slot holds 64 limbs of 16 bits: a successor at or above this ends
# the sequence as the limit does.
SLOT_BOUND = 1 << 1024
# The slot bound of 30 limbs that the programs had before.
OLD_SLOT_BOUND = 1 << 480
# 10^exponent for a larger exponent is beyond the slot bound whatever the
# mantissa.
LIMIT_EXPONENT_BEYOND = len(str(SLOT_BOUND))
CYCLE_VALUES = (1184, 2620, 8128)
INDEX_BOUND = 65535
# Stored (difficult) factors are above this; the short pass covers below it.
STORED_FACTOR_FLOOR = 256
SHORT_PASS_PRIMES = [p for p in range(2, 256) if all(p % d for d in range(2, int(p ** 0.5) + 1))]
# The largest prime of the table; primes above it are beyond trial division.
LARGEST_TABLE_PRIME = 65521
INDEX_FIELD_MASK = 0xFFF
LIMB_BITS = 16
LIMB_MASK = 0xFFFF
MAX_FACTOR_LIMBS = 15

# Extended-precision (64-bit mantissa) constants of the logarithm.
EXTENDED_BITS = 64
DOUBLE_BITS = 53
INV_LN2_TEXT = "1.4426950408889634001235"
LOG10_2_TEXT = "0.3010299957"

# full_upto meaning every term is factored completely.
ALL_TERMS = 10 ** 9

LIMIT_MESSAGE = "Sequences expanded to a maximum value of:"


class ModelError(Exception):
    """The model cannot say what the program must write (a test set-up fault)."""


class NonFactorRead(Exception):
    """A stored factor does not divide its term: the program must end with exit 1."""


# ---------------------------------------------------------------------------
# Exact floating point: rounding of exact rationals to a binary precision.

def round_binary(x, bits):
    """x (a Fraction) rounded to the nearest value with `bits` significant
    bits, ties to even (no exponent range: doubles and x87 extended reals of
    the magnitudes used here are never subnormal or infinite)."""
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    x = abs(x)
    e = x.numerator.bit_length() - x.denominator.bit_length()
    if Fraction(2) ** e > x:
        e -= 1
    scale = Fraction(2) ** (bits - 1 - e)
    m = x * scale
    q, r = divmod(m.numerator, m.denominator)
    if 2 * r > m.denominator or (2 * r == m.denominator and q % 2):
        q += 1
    return sign * Fraction(q) / scale


def _decimal_fraction(text):
    return Fraction(Decimal(text))


INV_LN2 = round_binary(_decimal_fraction(INV_LN2_TEXT), EXTENDED_BITS)
LOG10_2 = round_binary(_decimal_fraction(LOG10_2_TEXT), EXTENDED_BITS)


def _ln(x):
    """ln of a positive Fraction to far more than extended precision."""
    with localcontext() as ctx:
        ctx.prec = 60
        return Fraction((Decimal(x.numerator) / Decimal(x.denominator)).ln())


def tal_log2(t):
    """The binary logarithm as the library forms it: the limbs summed into a
    double lowest first, ln in extended precision, times the extended 1/ln 2,
    the product rounded to extended and then to double."""
    s = 0.0
    w = 1.0
    while True:
        s = float(t & LIMB_MASK) * w + s
        w = 65536.0 * w
        t >>= LIMB_BITS
        if t == 0:
            break
    ln_s = round_binary(_ln(Fraction(s)), EXTENDED_BITS)
    return round_binary(round_binary(ln_s * INV_LN2, EXTENDED_BITS), DOUBLE_BITS)


@functools.lru_cache(maxsize=None)
def log10_value(t):
    """L(t): tal_log2(t) times the ten-decimal log10(2), in extended precision."""
    if t == 1:
        return Fraction(0)
    return round_binary(tal_log2(t) * LOG10_2, EXTENDED_BITS)


def fixed(x, decimals, width):
    """x in fixed point with `decimals` digits (nearest, ties to even),
    right-aligned in `width`."""
    scaled = x * 10 ** decimals
    q, r = divmod(scaled.numerator, scaled.denominator)
    if 2 * r > scaled.denominator or (2 * r == scaled.denominator and q % 2):
        q += 1
    digits = str(q).rjust(decimals + 1, "0")
    text = digits[:-decimals] + "." + digits[-decimals:]
    return text.rjust(width)


# ---------------------------------------------------------------------------
# PARI/GP: true sequences with complete factorizations.

@dataclass
class GpSequence:
    """A sequence as GP computed it.

    terms[i] and factors[i] for i = 0 .. len(terms) - 1; factors[i] is the
    sorted list of (prime, exponent), or None for a term that GP found not
    factorable without help (only the last term, only beyond full_upto).
    successor: the successor of the last term when GP stopped by one of the
    natural rules (1, a cycle value, the index bound, the limit); None when
    the last term is not factorable."""
    start: int
    limit: int
    full_upto: int
    terms: list = field(default_factory=list)
    factors: list = field(default_factory=list)
    successor: int = None

    def factored_count(self):
        return sum(1 for f in self.factors if f is not None)


_GP_PROGRAM = r"""
default(parisizemax, 2^31);
aliq_bigpart(f) = {
  my(big = 0, ok = 1);
  for (k = 1, #f~,
    if (f[k,1] > %(table)d,
      big += f[k,2];
      if (!ispseudoprime(f[k,1]), ok = 0)));
  big == 0 || (big == 1 && ok)
};
aliq_line(tag, i, n, f) = {
  my(s = Str(tag, " ", i, " ", n));
  for (k = 1, #f~, s = Str(s, " ", f[k,1], "^", f[k,2]));
  print(s)
};
aliq_run(s, U, full_upto, maxi) = {
  my(n = s, i = 0, f, N, seen = Map(), j);
  print("S ", s);
  if (s <= 1, print("E"); return);
  while (1,
    if (i <= full_upto,
      f = factor(n),
      f = factor(n, 2^16);
      if (!aliq_bigpart(f), print("X ", i, " ", n); print("E"); return));
    aliq_line("F", i, n, f);
    N = sigma(f) - n;
    if (N == 1 || N == 1184 || N == 2620 || N == 8128 || N >= U || i == maxi,
      print("N ", N); print("E"); return);
    mapput(seen, n, i);
    if (mapisdefined(seen, N, &j), print("R ", j); print("E"); return);
    n = N; i++)
};
"""


def _gp_script(specs, known_primes):
    lines = [_GP_PROGRAM % {"table": LARGEST_TABLE_PRIME}]
    if known_primes:
        lines.append(f"addprimes([{', '.join(map(str, known_primes))}]);")
    for start, limit, full_upto in specs:
        lines.append(f"aliq_run({start}, {limit}, {full_upto}, {INDEX_BOUND});")
    lines.append("quit;")
    return "\n".join(lines) + "\n"


def _parse_gp_output(text, specs):
    sequences = []
    current = None
    spec_iter = iter(specs)
    for line in text.splitlines():
        if not line:
            continue
        tag, _, rest = line.partition(" ")
        if tag == "S":
            start, limit, full_upto = next(spec_iter)
            if int(rest) != start:
                raise ModelError(f"gp answered for {rest}, expected {start}")
            current = GpSequence(start, limit, full_upto)
        elif tag == "F":
            parts = rest.split()
            index, n = int(parts[0]), int(parts[1])
            factors = []
            for item in parts[2:]:
                p, e = item.split("^")
                factors.append((int(p), int(e)))
            _check_factorization(n, factors, current.start, index)
            _append_term(current, index, n, factors)
        elif tag == "X":
            index, n = map(int, rest.split())
            _append_term(current, index, n, None)
        elif tag == "N":
            current.successor = int(rest)
            last = current.factors[-1]
            if current.successor != sigma(last) - current.terms[-1]:
                raise ModelError(f"gp successor disagrees with sigma for start {current.start}")
        elif tag == "R":
            _extend_periodically(current, int(rest))
        elif tag == "E":
            sequences.append(current)
            current = None
        else:
            raise ModelError(f"unexpected gp output line: {line[:200]}")
    if len(sequences) != len(specs):
        raise ModelError(f"gp gave {len(sequences)} sequences for {len(specs)} requests")
    return sequences


def _append_term(seq, index, n, factors):
    if index != len(seq.terms):
        raise ModelError(f"gp skipped an index in the sequence of {seq.start}")
    if index > 0 and seq.factors[-1] is not None and n != sigma(seq.factors[-1]) - seq.terms[-1]:
        raise ModelError(f"gp term {index} of {seq.start} is not sigma - n of the one before")
    seq.terms.append(n)
    seq.factors.append(factors)


def _check_factorization(n, factors, start, index):
    product = 1
    for p, e in factors:
        product *= p ** e
    if product != n or any(a[0] >= b[0] for a, b in zip(factors, factors[1:])):
        raise ModelError(f"gp factorization of term {index} of {start} does not multiply out")


def _extend_periodically(seq, first_index):
    """The successor of the last term is term first_index again: the rest
    of the sequence repeats up to the index bound."""
    period = len(seq.terms) - first_index
    while len(seq.terms) <= INDEX_BOUND:
        i = len(seq.terms)
        seq.terms.append(seq.terms[i - period])
        seq.factors.append(seq.factors[i - period])
    seq.successor = seq.terms[INDEX_BOUND + 1 - period]


def _gp_command(*args):
    gp = shutil.which("gp")
    if gp is None:
        raise ModelError("PARI/GP is needed: no 'gp' on the PATH (Debian: apt-get install pari-gp)")
    return [gp, "-q", "-f", "--default", "colors=no", *args]


def _gp_errors(err):
    """The lines of gp's stderr that are not its notes about the stack."""
    return [line for line in err.splitlines()
            if line.strip() and "stack size" not in line]


def gp_sequences(specs, jobs=4, known_primes=()):
    """Runs GP over a list of (start, limit, full_upto) requests and returns
    one GpSequence per request, in order. limit is the effective limit (a
    successor at or above it ends the sequence); terms with index up to
    full_upto are factored completely, later ones only as far as seqgrow's
    unguided way can (GP stops at the first it cannot factor). known_primes
    are primes that factor() may divide out directly (large primes that a
    test built its start values from)."""
    specs = [(int(s), int(min(limit, SLOT_BOUND)), int(k)) for s, limit, k in specs]
    if not specs:
        return []
    jobs = max(1, min(jobs, len(specs)))
    groups = [list(range(g, len(specs), jobs)) for g in range(jobs)]
    procs = []
    for group in groups:
        script = _gp_script([specs[i] for i in group], known_primes)
        f = tempfile.NamedTemporaryFile("w", suffix=".gp", delete=False)
        f.write(script)
        f.close()
        proc = subprocess.Popen(_gp_command(f.name),
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        procs.append((group, proc, f.name))
    results = [None] * len(specs)
    errors = []
    for group, proc, script_path in procs:
        out, err = proc.communicate()
        os.unlink(script_path)
        if proc.returncode != 0 or _gp_errors(err):
            errors.append(f"gp failed ({proc.returncode}): {err[:2000]}")
            continue
        for i, seq in zip(group, _parse_gp_output(out, [specs[i] for i in group])):
            results[i] = seq
    if errors:
        raise ModelError("\n".join(errors))
    return results


def gp_values(expressions):
    """The integer values of GP expressions, evaluated in one gp process."""
    script = "".join(f"print({e});\n" for e in expressions) + "quit;\n"
    proc = subprocess.run(_gp_command(), input=script,
                          capture_output=True, text=True)
    if proc.returncode != 0 or _gp_errors(proc.stderr):
        raise ModelError(f"gp failed: {proc.stderr[:2000]}")
    values = [int(line) for line in proc.stdout.split()]
    if len(values) != len(expressions):
        raise ModelError(f"gp gave {len(values)} values for {len(expressions)} expressions")
    return values


def gp_sequence(start, limit=DEFAULT_LIMIT, full_upto=ALL_TERMS, known_primes=()):
    return gp_sequences([(start, limit, full_upto)], jobs=1, known_primes=known_primes)[0]


# ---------------------------------------------------------------------------
# Arithmetic of a factor list.

def sigma(factors):
    """σ as seqgrow forms it from a list: the product over the entries of
    1 + p + ... + p^e (p need not be prime)."""
    result = 1
    for p, e in factors:
        total, power = 1, 1
        for _ in range(e):
            power *= p
            total += power
        result *= total
    return result


def difficult_factors(factors):
    """The factors a term stores: every prime above 256 in ascending order,
    except the largest when its exponent is 1."""
    keep = factors if not factors or factors[-1][1] != 1 else factors[:-1]
    return [p for p, _ in keep if p > STORED_FACTOR_FLOOR]


def factor_text(factors):
    return " * ".join(str(p) if e == 1 else f"{p}^{e}" for p, e in factors)


# ---------------------------------------------------------------------------
# The .alq format.

def alq_words(seq, upto=None):
    """The 16-bit words of the .alq that the difficult-factor rule gives for
    the terms 0 .. upto (all factored terms when upto is None)."""
    words = []
    factored = len(seq.terms) - (1 if seq.factors and seq.factors[-1] is None else 0)
    last = factored - 1 if upto is None else min(upto, len(seq.terms) - 1)
    for index in range(last + 1):
        factors = seq.factors[index]
        if factors is None:
            raise ModelError(f"term {index} of {seq.start} has no complete factorization")
        for p in difficult_factors(factors):
            limbs = []
            while p:
                limbs.append(p & LIMB_MASK)
                p >>= LIMB_BITS
            if len(limbs) > MAX_FACTOR_LIMBS:
                raise ModelError(f"stored factor of term {index} of {seq.start} needs {len(limbs)} limbs")
            words.append(((index & INDEX_FIELD_MASK) << 4) | len(limbs))
            words.extend(limbs)
    return words


def words_to_bytes(words):
    return b"".join(w.to_bytes(2, "little") for w in words)


def alq_bytes(seq, upto=None):
    return words_to_bytes(alq_words(seq, upto))


class AlqReader:
    """Reads .alq words strictly forward with one word of look-ahead; a term
    takes the pending records whose 12-bit index matches its own."""

    def __init__(self, data):
        if len(data) % 2:
            raise ModelError("odd-length .alq: the program must fail with a read error")
        self.words = [int.from_bytes(data[i:i + 2], "little") for i in range(0, len(data), 2)]
        self.pos = 0
        self.head = None
        if self.words:
            self.head = self._next()
        self.exhausted = self.pos >= len(self.words)

    def _next(self):
        if self.pos >= len(self.words):
            raise ModelError(".alq ends inside a record: the program must fail with a read error")
        word = self.words[self.pos]
        self.pos += 1
        return word

    def collect(self, index):
        stored = []
        while not self.exhausted and (self.head >> 4) == (index & INDEX_FIELD_MASK):
            limbs = [self._next() for _ in range(self.head & 0xF)]
            stored.append(sum(limb << (LIMB_BITS * k) for k, limb in enumerate(limbs)))
            self.exhausted = self.pos >= len(self.words)
            if not self.exhausted:
                self.head = self._next()
        return stored


# ---------------------------------------------------------------------------
# seqgrow's factorization of one term.

def _add_factor(cofactor, x, factors):
    exponent = 0
    q, r = divmod(cofactor, x)
    while cofactor != 1 and r == 0:
        exponent += 1
        cofactor = q
        q, r = divmod(cofactor, x)
    factors.append((x, exponent))
    return cofactor


def _sort_and_merge(factors):
    merged = []
    for p, e in sorted(factors, key=lambda pe: pe[0]):
        if merged and merged[-1][0] == p:
            merged[-1] = (p, merged[-1][1] + e)
        else:
            merged.append((p, e))
    return merged


def guided_factorization(n, stored):
    """Short pass over the 54 primes below 256, then the stored factors, then
    the remainder entered as a prime without a test."""
    factors = []
    cofactor = n
    for p in SHORT_PASS_PRIMES:
        if cofactor == 1:
            break
        if cofactor % p == 0:
            cofactor = _add_factor(cofactor, p, factors)
    for f in stored:
        if f == 0 or cofactor % f != 0:
            raise NonFactorRead(f"stored factor {f} does not divide {n}")
        cofactor = _add_factor(cofactor, f, factors)
    if cofactor > 1:
        factors.append((cofactor, 1))
    return _sort_and_merge(factors)


def unguided_factorable(factors):
    """After the full pass over the primes below 65536, the cofactor is
    accepted only when it is 1 or a single prime."""
    big = [(p, e) for p, e in factors if p > LARGEST_TABLE_PRIME]
    return not big or (len(big) == 1 and big[0][1] == 1)


# ---------------------------------------------------------------------------
# What seqgrow writes for one sequence.

def index_prefix(index):
    digits = str(index)
    return " " + digits + " ." + " " * (6 - len(digits))


def log_line(index, t):
    return f"{index:>4}\t{fixed(log10_value(t), 4, 8)}"


def padded(t, width):
    text = str(t)
    return " " * (-len(text) % width) + text


@dataclass
class Expected:
    name: str
    elf: bytes
    log: bytes
    summary: str
    ending: str       # "one", "cycle", "bound", "limit", "unfactorable", "empty"
    last_index: int   # the reported index
    elf_lines: list   # the .elf lines without line ends


def summary_line(start, reported_index, reported_term, largest, largest_index, no_log=False):
    last_log = "  0   " if no_log else fixed(log10_value(reported_term), 2, 6)
    if largest_index is None or largest_index == reported_index:
        block = " " * 13
    else:
        block = "  " + f"{largest_index:>4}" + " " + fixed(log10_value(largest), 2, 6)
    # Never cut: the old 255-character text would drop digits of the last term.
    return (padded(start, 6) + " " + f"{reported_index:>4}" + " " + last_log + "  "
            + block + "  " + str(reported_term))


def _crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def expected_seqgrow(seq, alq, limit=DEFAULT_LIMIT, name=None):
    """The .elf, .log and summary line that seqgrow must write for the
    sequence `seq` (from gp_sequences) when it reads the .alq bytes `alq`
    with the upper limit `limit` (the effective limit, at most 2^1024)."""
    start = seq.start
    name = str(start) if name is None else name
    limit = min(limit, SLOT_BOUND)
    if start <= 1:
        return Expected(name, b"\r\n", b"", summary_line(start, 0, start, 0, None, no_log=True),
                        "empty", 0, [""])
    reader = AlqReader(alq)
    elf_lines = []
    log_lines = []
    index = 0
    term = start
    previous = None
    largest = 0
    largest_index = None
    stop = False
    line = ""
    unfactorable = False
    while True:
        if index >= len(seq.terms) or seq.terms[index] != term:
            raise ModelError(f"the sequence of {start} needs term {index}, which gp did not give")
        line = index_prefix(index) + str(term) + " = "
        stored = reader.collect(index)
        if not reader.exhausted or stored:
            factors = guided_factorization(term, stored)
            if factors != seq.factors[index]:
                raise ModelError(f"term {index} of {start}: the stored factors give {factors}, "
                                 f"not the true factorization {seq.factors[index]}")
        else:
            factors = seq.factors[index]
            if factors is None or not unguided_factorable(factors):
                stop = unfactorable = True
        previous = term
        if not stop:
            line += factor_text(factors)
            term = sigma(factors) - term
            if index == 0:
                log_lines.append(log_line(0, previous))
            log_lines.append(log_line(index + 1, term))
        stop = stop or term == 1 or term in CYCLE_VALUES or index == INDEX_BOUND
        if not stop:
            index += 1
            elf_lines.append(line)
            line = ""
            if term > largest:
                largest, largest_index = term, index
        limit_reached = not stop and term >= limit
        stop = stop or term >= limit
        if stop:
            break

    reached_one = term == 1
    if reached_one:
        index -= 1
        term = previous
    if reached_one or term in CYCLE_VALUES:
        reported_index = index + 1
    else:
        reported_index = index
    if reached_one:
        ending = "one"
    elif unfactorable:
        ending = "unfactorable"
    elif term in CYCLE_VALUES and not limit_reached:
        ending = "cycle"
    elif limit_reached:
        ending = "limit"
    else:
        ending = "bound"
    if ending == "cycle":
        elf_lines.append(line)
        line = index_prefix(index + 1) + str(term)
    elif ending == "limit":
        line = index_prefix(index) + str(term)
    elf_lines.append(line)
    summary = summary_line(start, reported_index, term, largest, largest_index)
    return Expected(name, _crlf(elf_lines), _crlf(log_lines), summary, ending,
                    reported_index, elf_lines)


def effective_limit(mantissa, exponent):
    """The limit mode's limit: min(mantissa * 10^exponent, 2^1024)."""
    if mantissa == 0:
        return 0
    if exponent > LIMIT_EXPONENT_BEYOND:
        return SLOT_BOUND
    return min(mantissa * 10 ** exponent, SLOT_BOUND)


def limit_lines(limit):
    """The two screen lines of the limit mode."""
    return f"{LIMIT_MESSAGE}\n   {limit}\n"


def expected_screen(expected_list, limit=None):
    """The whole standard output of one seqgrow run over the given
    sequences, in the order it expands them."""
    out = PRIME_TABLE_GREETING
    if limit is not None:
        out += limit_lines(limit)
    return out + "".join(e.summary + "\n" for e in expected_list)


def expected_seqstat(expected_list):
    return "".join(e.summary + "\r\n" for e in expected_list).encode("ascii")


def natural_key(name):
    """The order of a directory search: runs of digits by value."""
    key = []
    run = ""
    for ch in name:
        if ch.isdigit():
            run += ch
            continue
        if run:
            key.append((0, int(run), ""))
            run = ""
        key.append((1, 0, ch))
    if run:
        key.append((0, int(run), ""))
    return key


# ---------------------------------------------------------------------------
# What seqpack writes.

def elf_complete_lines(expected):
    """The lines of an .elf that carry a complete factorization, with their
    factor lists taken from the line text."""
    result = []
    for line in expected.elf_lines:
        head, sep, tail = line.partition(" = ")
        if not sep or not tail:
            continue
        index = int(head.split(".")[0])
        factors = []
        for item in tail.split(" * "):
            p, _, e = item.partition("^")
            factors.append((int(p), int(e) if e else 1))
        result.append((index, factors))
    return result


def expected_seqpack_alq(expected):
    """The .alq that seqpack must write for an .elf that seqgrow wrote: the
    difficult factors of every line with a complete factorization, indexed
    from the first line."""
    words = []
    lines = elf_complete_lines(expected)
    first = lines[0][0] if lines else 0
    for index, factors in lines:
        offset = (index - first) % 65536
        for p in difficult_factors(factors):
            limbs = []
            while p:
                limbs.append(p & LIMB_MASK)
                p >>= LIMB_BITS
            words.append(((offset & INDEX_FIELD_MASK) << 4) | len(limbs))
            words.extend(limbs)
    return words_to_bytes(words)


def seqpack_rejected_lines(expected):
    """How many lines of the .elf seqpack must reject as a wrong
    factorization: the empty line of a start value below 2, and a closing or
    an unfinished line that is not the last (the last one is unfinished
    work, not a wrong line)."""
    count = 0
    lines = expected.elf_lines
    for number, line in enumerate(lines):
        head, sep, tail = line.partition(" = ")
        if sep and tail:
            continue
        if not line.strip():
            count += 1
            continue
        term = int(line.split()[-1]) if not sep else int(head.split()[-1])
        if term != 1 and number + 1 < len(lines):
            count += 1
    return count
