// The arithmetic kernel against GMP: every operation on operands taken from
// the input, within each routine's preconditions, must give GMP's value in
// normal form, and must not touch a word beyond its destination's capacity
// (the destinations are tight slots followed by guard words).
//
// Input: a run of operations, each an operation byte followed by its
// operands. An operand is a shape byte (limb count, and whether the limbs
// repeat one pattern word so that long numbers cost few input bytes)
// followed by its limbs.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tal/conversions.h"
#include "tal/primality.h"
#include "tal/tal.h"

using namespace numbers;

namespace {

using fuzz::byte_reader;
using fuzz::to_mpz;

constexpr int max_operations = 48;
constexpr int guard_words = 8;
constexpr limb guard_value = 0xA5C3;
constexpr int modulus_limbs = short_tal_capacity;
// A pattern operand repeats its word; the limb count alone then costs a byte.
constexpr std::uint8_t pattern_flag = 0x80;
// Exponents of tal_power: up to the bits of a full tal, so that powers of 2
// reach its capacity; larger results are filtered out before the call.
constexpr unsigned max_power_exponent = tal_capacity * limb_bits;

// A number read from the input, in normal form, in a full tal.
tal read_number(byte_reader& in, int max_limbs)
{
    const std::uint8_t shape = in.byte();
    const int n = 1 + (shape & 0x7F) % max_limbs;
    tal t;
    if (shape & pattern_flag) {
        const limb pattern = in.word();
        const limb top = in.word();
        for (int i = 1; i < n; ++i) t.words[i] = pattern;
        t.words[n] = top;
    } else {
        for (int i = 1; i <= n; ++i) t.words[i] = in.word();
    }
    int top = n;
    while (top > 1 && t.words[top] == 0) --top;
    t.words[0] = static_cast<limb>(2 * top);
    return t;
}

int limbs_needed(const mpz_class& v)
{
    return v == 0 ? 1 : static_cast<int>((mpz_sizeinbase(v.get_mpz_t(), 2) + limb_bits - 1) / limb_bits);
}

// A destination of a chosen capacity, followed by guard words.
struct guarded_slot {
    limb words[tal_capacity + 1 + guard_words];
    int capacity;

    explicit guarded_slot(int cap) : capacity(cap)
    {
        for (limb& w : words) w = guard_value;
        words[0] = 2;
        words[1] = 0;
    }
    tal_ref ref() { return tal_ref(words, capacity); }
    tal_cref cref() const { return tal_cref(words); }
    bool guards_intact() const
    {
        for (int i = capacity + 1; i < capacity + 1 + guard_words; ++i)
            if (words[i] != guard_value) return false;
        return true;
    }
};

std::string show(const mpz_class& v) { return v.get_str(); }

// Checks a result slot: normal form, guards, value. `operands` gives the
// text of the operands, formed only for a report.
template <class Describe>
void expect(const char* what, const guarded_slot& got, const mpz_class& want, Describe operands)
{
    FUZZ_CHECK(got.guards_intact(), std::string(what) + ": wrote beyond the destination; " + operands());
    FUZZ_CHECK(fuzz::normal_form(got.cref(), got.capacity),
               std::string(what) + ": result not in normal form; " + operands());
    const mpz_class value = to_mpz(got.cref());
    FUZZ_CHECK(value == want, std::string(what) + ": got " + show(value) + ", GMP " + show(want) + "; " + operands());
}

// Either a tight slot (exactly the result's limbs) or a full one.
int destination_capacity(byte_reader& in, const mpz_class& result)
{
    return (in.byte() & 1) ? limbs_needed(result) : tal_capacity;
}

void copy_into(const tal& src, guarded_slot& dst) { tal_copy(src, dst.ref()); }

void check_add(byte_reader& in)
{
    const tal a = read_number(in, tal_capacity - 1);
    const tal b = read_number(in, tal_capacity - 1);
    const mpz_class want = to_mpz(a) + to_mpz(b);
    const auto ops = [&] { return "a=" + show(to_mpz(a)) + " b=" + show(to_mpz(b)); };
    guarded_slot c(destination_capacity(in, want));
    if (limbs_needed(to_mpz(a)) <= c.capacity && (in.byte() & 1)) {
        copy_into(a, c);  // c := c + b
        tal_add(c.cref(), b, c.ref());
    } else {
        tal_add(a, b, c.ref());
    }
    expect("tal_add", c, want, ops);
}

void check_sub(byte_reader& in)
{
    tal a = read_number(in, tal_capacity);
    tal b = read_number(in, tal_capacity);
    if (tal_compare(a, b) < 0) std::swap(a, b);
    const mpz_class want = to_mpz(a) - to_mpz(b);
    const auto ops = [&] { return "a=" + show(to_mpz(a)) + " b=" + show(to_mpz(b)); };
    guarded_slot c(tal_capacity);
    if (in.byte() & 1) {
        copy_into(a, c);
        tal_sub(c.cref(), b, c.ref());
    } else {
        tal_sub(a, b, c.ref());
    }
    expect("tal_sub", c, want, ops);
}

void check_mul(byte_reader& in)
{
    const tal a = read_number(in, tal_capacity - 1);
    const tal b = read_number(in, tal_capacity - tal_limbs(a));
    const mpz_class want = to_mpz(a) * to_mpz(b);
    const auto ops = [&] { return "a=" + show(to_mpz(a)) + " b=" + show(to_mpz(b)); };
    guarded_slot c(destination_capacity(in, want));
    switch (in.byte() % 3) {
        case 0: tal_mul(a, b, c.ref()); break;
        case 1:
            if (limbs_needed(to_mpz(a)) > c.capacity) {
                tal_mul(a, b, c.ref());
                break;
            }
            copy_into(a, c);  // c := c * b
            tal_mul(c.cref(), b, c.ref());
            break;
        default: {
            // c := c * c
            if (2 * tal_limbs(a) > tal_capacity) return;
            const mpz_class square = to_mpz(a) * to_mpz(a);
            guarded_slot s(tal_capacity);
            copy_into(a, s);
            tal_mul(s.cref(), s.cref(), s.ref());
            expect("tal_mul (square in place)", s, square, [&] { return "a=" + show(to_mpz(a)); });
            return;
        }
    }
    expect("tal_mul", c, want, ops);
}

void check_mul_small(byte_reader& in)
{
    const tal a = read_number(in, tal_capacity - 1);
    const limb m = in.word();
    const mpz_class want = to_mpz(a) * m;
    guarded_slot c(destination_capacity(in, want));
    tal_mul_small(m, a, c.ref());
    expect("tal_mul_small", c, want, [&] { return "a=" + show(to_mpz(a)) + " m=" + std::to_string(m); });
}

void check_divmod(byte_reader& in)
{
    tal a = read_number(in, tal_capacity);
    const tal b = read_number(in, tal_capacity - 1);
    if (tal_is_zero(b)) return;
    // The dividend shifted by the divisor's leading zero bits must fit.
    const int shift = leading_zero_bits(b.words[tal_limbs(b)]);
    if (mpz_sizeinbase(to_mpz(a).get_mpz_t(), 2) + static_cast<std::size_t>(shift) > tal_capacity * limb_bits)
        a.words[0] = static_cast<limb>(a.words[0] - 2);  // drop the top limb
    while (tal_limbs(a) > 1 && a.words[tal_limbs(a)] == 0) a.words[0] = static_cast<limb>(a.words[0] - 2);
    const mpz_class x = to_mpz(a), y = to_mpz(b);
    const mpz_class want_q = x / y, want_r = x % y;
    const auto ops = [&] { return "a=" + show(x) + " b=" + show(y); };
    guarded_slot q(destination_capacity(in, want_q));
    guarded_slot r(destination_capacity(in, want_r));
    if (limbs_needed(x) <= q.capacity && (in.byte() & 1)) {
        copy_into(a, q);  // q may be the dividend
        tal_divmod(q.cref(), b, q.ref(), r.ref());
    } else {
        tal_divmod(a, b, q.ref(), r.ref());
    }
    expect("tal_divmod quotient", q, want_q, ops);
    expect("tal_divmod remainder", r, want_r, ops);
}

void check_divmod_small(byte_reader& in)
{
    const tal a = read_number(in, tal_capacity);
    limb d = in.word();
    if (d == 0) d = 1;
    const mpz_class x = to_mpz(a);
    const auto ops = [&] { return "a=" + show(x) + " d=" + std::to_string(d); };
    const limb m = tal_mod_small(a, d);
    FUZZ_CHECK(m == mpz_class(x % d), "tal_mod_small: got " + std::to_string(m) + "; " + ops());
    guarded_slot q(tal_limbs(a));
    copy_into(a, q);
    const limb r = tal_divmod_small(q.ref(), d);
    FUZZ_CHECK(r == mpz_class(x % d), "tal_divmod_small remainder: got " + std::to_string(r) + "; " + ops());
    expect("tal_divmod_small quotient", q, x / d, ops);
}

void check_shifts(byte_reader& in)
{
    const tal a = read_number(in, tal_capacity);
    const std::uint8_t k = in.byte();
    const mpz_class x = to_mpz(a);
    if (k & 0x80) {
        const int s = k % (limb_bits + 1);
        guarded_slot c(tal_limbs(a));
        copy_into(a, c);
        tal_shift_right(c.ref(), s);
        expect("tal_shift_right", c, x >> s, [&] { return "a=" + show(x) + " k=" + std::to_string(s); });
    } else {
        const int s = k % limb_bits;
        const mpz_class want = x << s;
        if (limbs_needed(want) > tal_capacity) return;
        guarded_slot c(destination_capacity(in, want));
        if (tal_limbs(a) > c.capacity) return;
        copy_into(a, c);
        tal_shift_left(c.ref(), s);
        expect("tal_shift_left", c, want, [&] { return "a=" + show(x) + " k=" + std::to_string(s); });
    }
}

void check_isqrt(byte_reader& in)
{
    const tal a = read_number(in, tal_capacity - 1);
    const mpz_class x = to_mpz(a);
    const mpz_class want = sqrt(x);
    guarded_slot s(destination_capacity(in, want));
    tal_isqrt(a, s.ref());
    expect("tal_isqrt", s, want, [&] { return "a=" + show(x); });
}

void check_powmod(byte_reader& in)
{
    const tal m = read_number(in, modulus_limbs);
    if (tal_is_zero(m)) return;
    const tal base_in = read_number(in, modulus_limbs);
    const tal e = read_number(in, modulus_limbs);
    const mpz_class mod = to_mpz(m), ex = to_mpz(e);
    const mpz_class base = to_mpz(base_in) % mod;
    tal b;
    fuzz::from_mpz(base, b);
    mpz_class want;
    if (ex == 0) {
        want = 1;  // the library's contract, also for the modulus 1
    } else {
        mpz_powm(want.get_mpz_t(), base.get_mpz_t(), ex.get_mpz_t(), mod.get_mpz_t());
    }
    guarded_slot r(destination_capacity(in, want));
    tal_powmod(b, e, m, r.ref());
    expect("tal_powmod", r, want, [&] { return "base=" + show(base) + " e=" + show(ex) + " m=" + show(mod); });
}

void check_power(byte_reader& in)
{
    const tal base = read_number(in, tal_capacity);
    const unsigned ex = in.word() % (max_power_exponent + 1);
    const mpz_class x = to_mpz(base);
    if (x > 1 && mpz_sizeinbase(x.get_mpz_t(), 2) * ex > tal_capacity * limb_bits + 64) return;
    mpz_class want;
    mpz_pow_ui(want.get_mpz_t(), x.get_mpz_t(), ex);
    if (limbs_needed(want) > tal_capacity) return;
    tal e;
    tal_set_small(static_cast<limb>(ex), e);
    guarded_slot r(destination_capacity(in, want));
    tal_power(base, e, r.ref());
    expect("tal_power", r, want, [&] { return "base=" + show(x) + " e=" + std::to_string(ex); });
}

void check_to_string(byte_reader& in)
{
    const tal a = read_number(in, tal_capacity);
    const unsigned w = 1 + in.byte() % 12;
    std::string want = to_mpz(a).get_str();
    while (want.size() % w != 0) want.insert(want.begin(), ' ');
    std::string got = "unchanged";
    tal_to_string(a, w, got);
    FUZZ_CHECK(got == want, "tal_to_string(w=" + std::to_string(w) + "): got '" + got + "', GMP '" + want + "'");
    std::string appended = "x";
    tal_append_decimal(a, appended);
    FUZZ_CHECK(appended == "x" + to_mpz(a).get_str(), "tal_append_decimal: got '" + appended + "'");
}

void check_compare(byte_reader& in)
{
    const tal a = read_number(in, tal_capacity);
    // Often the same value, or one that differs in one limb only.
    tal b = a;
    const std::uint8_t how = in.byte();
    if (how & 1) {
        b = read_number(in, tal_capacity);
    } else if (how & 2) {
        const int i = 1 + in.byte() % tal_limbs(a);
        b.words[i] = in.word();
        int top = tal_limbs(b);
        while (top > 1 && b.words[top] == 0) --top;
        b.words[0] = static_cast<limb>(2 * top);
    }
    const int want = cmp(to_mpz(a), to_mpz(b));
    const int got = tal_compare(a, b);
    FUZZ_CHECK(got == (want > 0) - (want < 0),
               "tal_compare: got " + std::to_string(got) + "; a=" + show(to_mpz(a)) + " b=" + show(to_mpz(b)));
}

void check_primality(byte_reader& in)
{
    const tal n = read_number(in, modulus_limbs);
    const mpz_class x = to_mpz(n);
    // The base-13 Fermat test as the library defines it (13^0 counts 1).
    bool fermat = false;
    if (x % 13 != 0) {
        const mpz_class e = x - 1;
        mpz_class p = 1;
        if (e != 0) mpz_powm(p.get_mpz_t(), mpz_class(13).get_mpz_t(), e.get_mpz_t(), x.get_mpz_t());
        fermat = p == 1;
    }
    FUZZ_CHECK(primtest(n) == fermat, "primtest: got " + std::to_string(primtest(n)) + " for n=" + show(x));
    // No composite is known to pass both the strong base-2 round and the
    // strong Lucas test; GMP runs the same pair and further rounds.
    const bool gmp_prime = mpz_probab_prime_p(x.get_mpz_t(), 30) != 0;
    FUZZ_CHECK(strong_prime_test(n) == gmp_prime,
               "strong_prime_test: got " + std::to_string(strong_prime_test(n)) + " for n=" + show(x));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    byte_reader in(data, size);
    for (int op = 0; op < max_operations && !in.empty(); ++op) {
        switch (in.byte() % 14) {
            case 0: check_add(in); break;
            case 1: check_sub(in); break;
            case 2: check_mul(in); break;
            case 3: check_mul_small(in); break;
            case 4: check_divmod(in); break;
            case 5: check_divmod_small(in); break;
            case 6: check_shifts(in); break;
            case 7: check_isqrt(in); break;
            case 8: check_powmod(in); break;
            case 9: check_power(in); break;
            case 10: check_to_string(in); break;
            case 11: check_compare(in); break;
            case 12: check_primality(in); break;
            default: check_divmod(in); break;
        }
    }
    return 0;
}
