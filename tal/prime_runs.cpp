#include "tal/prime_runs.h"

#include <algorithm>
#include <array>
#include <bit>

#include "tal/word_arithmetic.h"

namespace numbers {

using namespace tal_words;

namespace {

// Newton's iteration x := x (2 - u x) doubles the correct low bits of the
// inverse of an odd u; u itself is its own inverse modulo 8 (3 bits), and
// five steps reach 96 bits.
constexpr int inverse_steps = 5;

constexpr word odd_inverse(word u)
{
    word x = u;
    for (int i = 0; i < inverse_steps; ++i) x *= 2 - u * x;
    return x;
}

constexpr prime_divisor make_divisor(limb p)
{
    const int twos = std::countr_zero(p);
    const word odd = word{p} >> twos;
    return prime_divisor{odd_inverse(odd), ~word{0} / p, p, static_cast<std::uint8_t>(twos)};
}

using prime_array = std::array<prime_divisor, prime_table_size>;

constexpr prime_array make_primes()
{
    std::array<bool, prime_bound> composite{};
    prime_array primes{};
    int found = 0;
    for (int c = 2; c < prime_bound; ++c) {
        if (composite[static_cast<std::size_t>(c)]) continue;
        primes[found++] = make_divisor(static_cast<limb>(c));
        for (long k = static_cast<long>(c) * c; k < prime_bound; k += c) composite[static_cast<std::size_t>(k)] = true;
    }
    return primes;
}

constexpr prime_array primes = make_primes();
}  // namespace

constinit const prime_array prime_divisors = primes;

namespace {

constexpr std::array<prime_test, prime_table_size> make_tests()
{
    std::array<prime_test, prime_table_size> tests{};
    for (std::size_t j = 0; j < tests.size(); ++j) tests[j] = prime_test{primes[j].inverse, primes[j].max_quotient};
    return tests;
}

constexpr std::array<limb, prime_table_size> make_values()
{
    std::array<limb, prime_table_size> values{};
    for (std::size_t j = 0; j < values.size(); ++j) values[j] = primes[j].prime;
    return values;
}

}  // namespace

alignas(prime_test_alignment) constinit const std::array<prime_test, prime_table_size> prime_tests = make_tests();
constinit const std::array<limb, prime_table_size> prime_values = make_values();

namespace {

// Greedy runs: each takes primes while the product stays below 2^64.
template <typename Visit>
constexpr void for_each_run(Visit visit)
{
    int first = 0;
    while (first < prime_table_size) {
        word product = 1;
        int count = 0;
        while (first + count < prime_table_size && product <= ~word{0} / primes[first + count].prime)
            product *= primes[first + count++].prime;
        visit(first, count, product);
        first += count;
    }
}

constexpr int count_runs()
{
    int runs = 0;
    for_each_run([&](int, int, word) { ++runs; });
    return runs;
}

constexpr int run_count = count_runs();
static_assert(run_count == prime_run_count, "the runs of the primes below 65536");

constexpr bool run_sizes_never_grow()
{
    int previous = prime_table_size;
    bool never = true;
    for_each_run([&](int, int count, word) {
        never = never && count <= previous;
        previous = count;
    });
    return never;
}
static_assert(run_sizes_never_grow(), "each run holds at most as many primes as the one before");

struct run_table {
    std::array<prime_run, run_count> runs;
    std::array<std::uint16_t, prime_table_size> run_of;
};

constexpr run_table make_runs()
{
    run_table t{};
    int k = 0;
    for_each_run([&](int first, int count, word product) {
        const int shift = std::countl_zero(product);
        const word d = product << shift;
        // The reciprocal floor((2^128 - 1) / d) - 2^64 of word division.
        const word v = static_cast<word>(make_dword(~d, ~word{0}) / d);
        const word inverse = product % 2 != 0 ? odd_inverse(product) : 0;
        t.runs[k] = prime_run{d, v, product, inverse, shift, first, count};
        for (int j = first; j < first + count; ++j) t.run_of[j] = static_cast<std::uint16_t>(k);
        ++k;
    });
    return t;
}

constexpr run_table runs = make_runs();

// (u1 * 2^64 + u0) mod d for the run's normalized d; requires u1 < d.
inline word remainder_2by1(word u1, word u0, const prime_run& run)
{
    dword q = dword{run.reciprocal} * u1;
    q += make_dword(u1, u0);
    const word q1 = high_word(q) + 1;
    word r = u0 - q1 * run.normalized_product;
    // Taken about half the time: a mask, not a branch the processor would
    // mispredict.
    r += run.normalized_product & (word{0} - static_cast<word>(r > static_cast<word>(q)));
    if (r >= run.normalized_product) [[unlikely]]
        r -= run.normalized_product;
    return r;
}

// x >> (64 - s) for 0 <= s < 64 (0 when s = 0).
inline word bits_shifted_out(word x, int s) { return (x >> 1) >> (word_bits - 1 - s); }

// The odd part u of p and the exponent of u dividing w[0 .. n-1]: Hensel's
// division from the low word, q := w / u exactly when the final carry is 0
// (q * u = w + carry * 2^(64 n)).
bool divide_exact_odd(const word* w, int n, word u, word inverse, word* q)
{
    word carry = 0;
    for (int i = 0; i < n; ++i) {
        const word x = w[i] - carry;
        const word borrow = static_cast<word>(w[i] < carry);
        q[i] = x * inverse;
        carry = high_word(dword{q[i]} * u) + borrow;
    }
    return carry == 0;
}

// w := w / 2^k for the k trailing zero bits of the nonzero w; returns k.
unsigned remove_twos(word* w, int n)
{
    int zero_words = 0;
    while (w[zero_words] == 0) ++zero_words;
    const int bits = std::countr_zero(w[zero_words]);
    for (int i = 0; i + zero_words < n; ++i) w[i] = w[i + zero_words];
    const int m = n - zero_words;
    if (bits != 0) {
        for (int i = 0; i < m - 1; ++i) w[i] = (w[i] >> bits) | (w[i + 1] << (word_bits - bits));
        w[m - 1] >>= bits;
    }
    for (int i = m; i < n; ++i) w[i] = 0;
    return static_cast<unsigned>(zero_words * word_bits + bits);
}

// The number being divided, as words, with its significant word count.
struct word_cofactor {
    word w[max_words];
    int n;
};

void append_prime(limb p, unsigned exponent, factor_list& list)
{
    if (list.full())
        tal_precondition_failed("tal_divide_out_primes", "more distinct primes than a number of a short slot has");
    const int entry = list.count++;
    list.factor[entry].words[0] = 2;
    list.factor[entry].words[1] = p;
    list.exponent[entry] = static_cast<std::uint16_t>(exponent);
}

// x mod the run's product for the n-word x.
word words_mod_run(const word* w, int nw, const prime_run& run)
{
    const int s = run.shift;
    word r = bits_shifted_out(w[nw - 1], s);
    for (int i = nw - 1; i > 0; --i) r = remainder_2by1(r, (w[i] << s) | bits_shifted_out(w[i - 1], s), run);
    r = remainder_2by1(r, w[0] << s, run);
    return r >> s;
}

// The primes of most runs: four primes near 2^16 fill a word.
constexpr int common_run_primes = 4;

// Runs whose remainders are formed together: their division chains are
// independent, so the processor overlaps them instead of waiting on each.
// Eight chains keep the multiplier busy where four left it waiting (a 480-bit
// term's full pass: 1.3 % fewer instructions, 2 % less time).
constexpr int run_batch = 8;

// r[k] := a value that a prime of runs[k] divides exactly when it divides
// the n-word x, k < run_batch, for odd run products m: Hensel's reduction
// from the low word (as in divide_exact_odd) leaves c = -x 2^(-64 n) mod m,
// 0 <= c <= m, and 2^64 is invertible modulo every odd prime.
void words_reduce_runs(const word* w, int nw, const prime_run* batch, word* r)
{
    word c[run_batch] = {};
    for (int i = 0; i < nw; ++i) {
        const word x = w[i];
        for (int k = 0; k < run_batch; ++k) {
            const word borrow = static_cast<word>(x < c[k]);
            const word q = (x - c[k]) * batch[k].product_inverse;
            c[k] = high_word(dword{q} * batch[k].product) + borrow;
        }
    }
    for (int k = 0; k < run_batch; ++k) r[k] = c[k];
}

// A value that a prime of the run divides exactly when it divides the n-word
// x: Hensel's reduction for an odd product, the remainder for the first run.
word run_residue(const word* w, int nw, const prime_run& run)
{
    if (run.product_inverse == 0) return words_mod_run(w, nw, run);
    word c = 0;
    for (int i = 0; i < nw; ++i) {
        const word x = w[i];
        const word borrow = static_cast<word>(x < c);
        const word q = (x - c) * run.product_inverse;
        c = high_word(dword{q} * run.product) + borrow;
    }
    return c;
}

// Whether a prime of the batch of runs from table index j (the first prime
// of a run) divides the n-word x; false when the batch does not lie whole
// below `end`, or is no whole batch, which the caller then tries run by run.
bool batch_has_no_divisor(const word* w, int nw, int j, int end)
{
    const int k0 = prime_run_index[static_cast<std::size_t>(j)];
    // The first run, with the prime 2, has an even product.
    if (k0 == 0 || k0 + run_batch > prime_run_count) return false;
    const prime_run* batch = &prime_runs[static_cast<std::size_t>(k0)];
    if (batch[0].first != j || batch[run_batch - 1].first + batch[run_batch - 1].count > end) return false;
    word r[run_batch];
    words_reduce_runs(w, nw, batch, r);
    // Run sizes never grow along the table: when the last run of the batch
    // holds four primes and begins 4 (run_batch - 1) after the first, every
    // run of the batch does.
    const prime_run& final_run = batch[run_batch - 1];
    if (final_run.count == common_run_primes && final_run.first == j + (run_batch - 1) * common_run_primes) {
        // All the tests at once, without a branch per prime.
        const prime_test* p = &prime_tests[static_cast<std::size_t>(j)];
        unsigned hit = 0;
        for (int k = 0; k < run_batch; ++k) {
            for (int i = 0; i < common_run_primes; ++i)
                hit |= static_cast<unsigned>(p[k * common_run_primes + i].divides(r[k]));
        }
        return hit == 0;
    }
    for (int k = 0; k < run_batch; ++k) {
        const int last = batch[k].first + batch[k].count;
        for (int i = batch[k].first; i < last; ++i)
            if (prime_tests[static_cast<std::size_t>(i)].divides(r[k])) return false;
    }
    return true;
}

// Divides the prime (which divides c) out of c as often as it goes; returns
// how often.
unsigned divide_out_words(word_cofactor& c, const prime_divisor& p)
{
    unsigned exponent = 0;
    if (p.twos != 0) {
        exponent = remove_twos(c.w, c.n);
        while (c.n > 1 && c.w[c.n - 1] == 0) --c.n;
        return exponent;
    }
    word q[max_words];
    while (divide_exact_odd(c.w, c.n, p.prime, p.inverse, q)) {
        ++exponent;
        int n = c.n;
        while (n > 1 && q[n - 1] == 0) --n;
        for (int i = 0; i < n; ++i) c.w[i] = q[i];
        c.n = n;
    }
    return exponent;
}

// The rest of a pass from table index j on, for a cofactor of one word:
// divisibility and the quotient straight from the prime's inverse. Returns
// whether it stopped at the square root.
bool one_word_pass(word& c, int j, const prime_range& range, factor_list& list)
{
    for (; j < range.end; ++j) {
        // Without the root stop a cofactor of 1 ends the pass; with it, the
        // next prime's square exceeds 1.
        if (c == 1 && !range.root_stop) return false;
        const prime_divisor& p = primes[static_cast<std::size_t>(j)];
        word q = p.quotient_or_more(c);
        if (q <= p.max_quotient) [[unlikely]] {
            unsigned exponent = 0;
            do {
                c = q;
                ++exponent;
                q = p.quotient_or_more(c);
            } while (q <= p.max_quotient);
            append_prime(p.prime, exponent, list);
        }
        if (range.root_stop && word{p.prime} * p.prime > c) return true;
    }
    return false;
}

int valid_limbs(tal_cref a, const char* routine)
{
    const limb L = a.words[0];
    if (L < 2 || L > 2 * tal_capacity || L % 2 != 0) tal_precondition_failed(routine, "invalid length word");
    return limb_count(L);
}

}  // namespace

constinit const std::array<prime_run, prime_run_count> prime_runs = runs.runs;
constinit const std::array<std::uint16_t, prime_table_size> prime_run_index = runs.run_of;

std::uint64_t tal_mod_run(tal_cref a, const prime_run& run)
{
    const int n = valid_limbs(a, "tal_mod_run");
    word w[max_words];
    const int nw = load(a.words + 1, n, w);
    const int s = run.shift;
    // The remainder of a * 2^s modulo the shifted product, shifted back.
    word r = bits_shifted_out(w[nw - 1], s);
    for (int i = nw - 1; i > 0; --i) r = remainder_2by1(r, (w[i] << s) | bits_shifted_out(w[i - 1], s), run);
    r = remainder_2by1(r, w[0] << s, run);
    return r >> s;
}

unsigned tal_divide_out(tal_ref a, limb p)
{
    static constexpr const char* routine = "tal_divide_out";
    const int n = valid_limbs(a, routine);
    if (n > a.capacity) tal_precondition_failed(routine, "length word beyond the slot's capacity");
    if (p < 2) tal_precondition_failed(routine, "divisor below 2");
    if (tal_is_zero(a)) tal_precondition_failed(routine, "zero has no exponent");
    word w[max_words], q[max_words];
    int nw = load(a.words + 1, n, w);
    unsigned exponent = 0;
    if (p == 2) {
        exponent = remove_twos(w, nw);
    } else if (p % 2 != 0) {
        const word inverse = odd_inverse(p);
        while (divide_exact_odd(w, nw, p, inverse, q)) {
            ++exponent;
            while (nw > 1 && q[nw - 1] == 0) --nw;
            for (int i = 0; i < nw; ++i) w[i] = q[i];
        }
    } else {
        while (tal_mod_small(a, p) == 0) {
            tal_divmod_small(a, p);
            ++exponent;
        }
        return exponent;
    }
    if (exponent != 0) store(w, significant_limbs(w, nw), a.words);
    return exponent;
}

bool tal_divide_out_primes(tal_ref a, const prime_range& range, factor_list& list)
{
    static constexpr const char* routine = "tal_divide_out_primes";
    const int limbs = valid_limbs(a, routine);
    if (limbs > a.capacity) tal_precondition_failed(routine, "length word beyond the slot's capacity");
    if (range.begin < 0 || range.end > prime_table_size) tal_precondition_failed(routine, "range beyond the table");
    if (tal_is_zero(a)) tal_precondition_failed(routine, "zero has no exponent");
    word_cofactor c;
    c.n = load(a.words + 1, limbs, c.w);
    bool changed = false;
    int j = range.begin;
    // Above a word the cofactor exceeds the square of every prime of the
    // table: only the one-word pass can stop at the root.
    while (j < range.end && c.n > 1) {
        if (batch_has_no_divisor(c.w, c.n, j, range.end)) {
            const prime_run& last = prime_runs[prime_run_index[static_cast<std::size_t>(j)] + run_batch - 1];
            j = last.first + last.count;
            continue;
        }
        const prime_run& run = prime_run_of(j);
        const int run_end = std::min(run.first + run.count, range.end);
        word r = run_residue(c.w, c.n, run);
        for (; j < run_end; ++j) {
            const prime_divisor& p = primes[static_cast<std::size_t>(j)];
            if (!p.divides(r)) continue;
            append_prime(p.prime, divide_out_words(c, p), list);
            changed = true;
            if (c.n == 1) {
                // The prime just divided out has not had its root check.
                if (range.root_stop && word{p.prime} * p.prime > c.w[0]) {
                    store(c.w, word_limbs(c.w[0]), a.words);
                    return true;
                }
                ++j;
                break;
            }
            r = run_residue(c.w, c.n, run);
        }
    }
    bool stopped = false;
    if (j < range.end && c.n == 1) {
        const word before = c.w[0];
        stopped = one_word_pass(c.w[0], j, range, list);
        changed = changed || c.w[0] != before;
    }
    if (changed) store(c.w, significant_limbs(c.w, c.n), a.words);
    return stopped;
}

}  // namespace numbers
