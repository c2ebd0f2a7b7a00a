/*
 * Checks two primality tests, the Montgomery products, the integer square root and the powers
 * against a table from a text file, cases written out by hand, and GMP on random numbers. A value
 * usually starts as an mpz_class, is converted into a slot or an array of words, passes through
 * the routine, and returns as decimal text for the comparison. The table is read afresh by each
 * test that needs it. Operands are cut to the capacity of their slots beforehand, because the
 * routines stop the program on anything larger.
 */
#include "tal/primality.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tal/montgomery.h"
#include "tests/tal/gmp_reference.h"

using namespace numbers;

namespace {

using gmp_reference::dump;
using gmp_reference::is_normal;
using gmp_reference::make_tal;
using gmp_reference::operand_source;
using gmp_reference::to_mpz;

tal from_text(const char* decimal) { return make_tal(mpz_class(decimal)); }
// Decimal text of a value, for comparisons whose failures print readably.
std::string text(tal_cref a) { return to_mpz(a).get_str(); }
// The overload for GMP numbers puts both sides of a comparison into the same notation.
std::string text(const mpz_class& z) { return z.get_str(); }

// ---- GP's table ------------------------------------------------------------

struct gp_case {
    // Kept as decimal text because the numbers may exceed the built-in integer types.
    std::string n;
    bool fermat13;
    bool prime;
    std::string group;
};

// tests/tal/primality_cases.txt, made by primality_cases.gp beside it.
std::vector<gp_case> read_gp_cases()
{
    // The environment variable wins when it is set. Otherwise the table is looked for beside this
    // source file, at the path the compiler recorded.
    const char* source = std::getenv("SEQTOOLS_SOURCE_DIR");
    const std::filesystem::path path = source != nullptr
                                           ? std::filesystem::path(source) / "tests/tal/primality_cases.txt"
                                           : std::filesystem::path(__FILE__).parent_path() / "primality_cases.txt";
    // A missing file is not reported here: the first getline fails and the vector stays empty, so
    // a caller must check for that.
    std::ifstream in(path);
    std::vector<gp_case> cases;
    std::string line, group;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line[0] == '#') {
            // A line starting with # names the group for the rows after it. substr(2) cuts off "#
            // " and throws on a line of a single #, so such a line must have at least two
            // characters.
            group = line.substr(2);
            continue;
        }
        std::istringstream fields(line);
        gp_case c;
        int fermat = 0, prime = 0;
        // The flags are written as 0 or 1. A field that can't be read counts as 0.
        fields >> c.n >> fermat >> prime;
        c.fermat13 = fermat != 0;
        c.prime = prime != 0;
        c.group = group;
        cases.push_back(c);
    }
    return cases;
}

TEST(primality, agrees_with_gp_table)
{
    const std::vector<gp_case> cases = read_gp_cases();
    // Without this check an empty table would let the loop below pass with nothing tested.
    ASSERT_GT(cases.size(), 0u) << "tests/tal/primality_cases.txt not found or empty";
    for (const gp_case& c : cases) {
        const short_tal n = make_tal<short_tal_capacity>(mpz_class(c.n));
        EXPECT_EQ(primtest(n), c.fermat13) << "primtest(" << c.n << ") [" << c.group << "]";
        EXPECT_EQ(strong_prime_test(n), c.prime) << "strong_prime_test(" << c.n << ") [" << c.group << "]";
    }
}

TEST(primality, documented_cases)
{
    struct row {
        const char* n;
        bool fermat13;
        bool prime;
    };
    // An example for 21: 13^2 = 169 = 8 * 21 + 1, so 13^20 also leaves 1, and the Fermat test
    // accepts 21 though it is composite.
    const row rows[] = {
        {"13", false, true},           // 13 divides n: the Fermat test says no
        {"26", false, false},          //
        {"21", true, false},           // 3 * 7, a Fermat pseudoprime to base 13
        {"65537", true, true},         //
        {"4295098367", false, false},  // 65537 * 65539
        {"1", true, false},            // 13^0 = 1
        {"0", false, false},           //
        {"2", true, true},             //
        {"561", true, false},          // Carmichael
        {"2047", false, false},        // strong pseudoprime to base 2, not to base 13
    };
    for (const row& r : rows) {
        const tal n = from_text(r.n);
        EXPECT_EQ(primtest(n), r.fermat13) << "primtest(" << r.n << ")";
        EXPECT_EQ(strong_prime_test(n), r.prime) << "strong_prime_test(" << r.n << ")";
    }
}

// GMP decides the Fermat test and (with 30 rounds after its own BPSW) the
// primality of random numbers and random primes of every size.
TEST(primality, agrees_with_gmp_on_random_numbers)
{
    operand_source source(7001);
    mpz_class thirteen = 13;
    for (int i = 0; i < 3000; ++i) {
        const int k = source.between(1, short_tal_capacity);
        mpz_class z = source.random_mpz(k);
        // One round in three makes z odd, one moves it up to the next prime, and one leaves it as
        // drawn, so primes are tested as often as the other two kinds.
        if (i % 3 == 0) z |= 1;
        if (i % 3 == 1) {
            mpz_nextprime(z.get_mpz_t(), z.get_mpz_t());
            // The next prime after a number near the top of the range can need one limb more than
            // a short slot has.
            if (gmp_reference::limbs_needed(z) > short_tal_capacity) continue;
        }
        mpz_class power;
        mpz_class z_minus_1 = z - 1;
        bool fermat = false;
        // Multiples of 13 fail the Fermat test by definition, as their powers of 13 never leave 1.
        // The condition also keeps a zero modulus away from mpz_powm.
        if (z % 13 != 0) {
            mpz_powm(power.get_mpz_t(), thirteen.get_mpz_t(), z_minus_1.get_mpz_t(), z.get_mpz_t());
            // Modulo 1 the reduced power is 0 and not 1, so z = 1 is accepted separately to agree
            // with 13^0 = 1.
            fermat = z == 1 || power == 1;
        }
        // GMP answers 2 for certainly prime and 1 for probably prime. Both count as prime here.
        const bool prime = mpz_probab_prime_p(z.get_mpz_t(), 30) != 0;
        const short_tal n = make_tal<short_tal_capacity>(z);
        ASSERT_EQ(primtest(n), fermat) << "primtest(" << z.get_str() << ")";
        ASSERT_EQ(strong_prime_test(n), prime) << "strong_prime_test(" << z.get_str() << ")";
    }
}

// Selfridge's search stops at D = 5 (Q = -1) exactly when n mod 5 is 2 or
// 3; the Lucas sequences then take a path of their own. Both paths, at every
// word count of a short slot: primes of each kind pass, and the base-2 strong
// pseudoprimes of GP's table of each kind (which only the Lucas test rejects)
// fail.
TEST(primality, lucas_test_with_q_minus_one_and_other_q)
{
    // For example 7 leaves 2 modulo 5 and takes the path with Q = -1, while 11 leaves 1 and takes
    // the other.
    const auto q_is_minus_one = [](const mpz_class& z) {
        const unsigned long r = mpz_fdiv_ui(z.get_mpz_t(), 5);
        return r == 2 || r == 3;
    };
    // Index 1 counts the numbers on the Q = -1 path, index 0 the rest.
    int pseudoprimes[2] = {0, 0};
    for (const gp_case& c : read_gp_cases()) {
        // rfind with start position 0 can match at the beginning alone, so this tests whether the
        // group's name starts with the phrase.
        if (c.group.rfind("base-2 strong pseudoprimes", 0) != 0) continue;
        const mpz_class z(c.n);
        ASSERT_FALSE(c.prime) << c.n;
        EXPECT_FALSE(strong_prime_test(make_tal<short_tal_capacity>(z))) << "strong_prime_test(" << c.n << ")";
        ++pseudoprimes[q_is_minus_one(z) ? 1 : 0];
    }
    // Both counts must be above zero, or the test would pass without having tried one of the two
    // paths. The primes are counted below for the same reason.
    EXPECT_GT(pseudoprimes[0], 0);
    EXPECT_GT(pseudoprimes[1], 0);

    operand_source source(7019);
    int primes[2] = {0, 0};
    for (int limbs = 2; limbs <= short_tal_capacity; ++limbs) {
        for (int i = 0; i < 8; ++i) {
            mpz_class z = source.random_mpz(limbs);
            mpz_nextprime(z.get_mpz_t(), z.get_mpz_t());
            if (gmp_reference::limbs_needed(z) > short_tal_capacity) continue;
            ASSERT_TRUE(strong_prime_test(make_tal<short_tal_capacity>(z)))
                << "strong_prime_test(" << z.get_str() << ")";
            ++primes[q_is_minus_one(z) ? 1 : 0];
        }
    }
    EXPECT_GT(primes[0], 0);
    EXPECT_GT(primes[1], 0);
}

// The product with one word, against GMP: every word count, moduli whose top
// word is small or full (the quotient estimate and its correction), factors
// from 1 to the largest allowed.
TEST(primality, montgomery_word_product_agrees_with_gmp)
{
    operand_source source(7013);
    // Ends with word_factor_bound - 1, the largest factor the product accepts.
    const montgomery::word factors[] = {1, 2, 13, 815730721, 51185893014090757ull, montgomery::word_factor_bound - 1};
    for (int i = 0; i < 2000; ++i) {
        const int k = source.between(1, short_tal_capacity);
        mpz_class m = source.random_mpz(k) | 1;
        // A modulus of k limbs of 0xFFFF. With four limbs to a word, k = 5 gives two words with a
        // top word of 0xFFFF, and k = 8 two full words.
        if (i % 4 == 0) m = gmp_reference::limb_power(k) - 1;
        // Setting the lowest bit of a small draw can give 1, which is no useful modulus.
        if (m <= 1) continue;
        const short_tal modulus_tal = make_tal<short_tal_capacity>(m);
        // Turns the limb count known at run time into a compile-time constant: the lambda gets an
        // object whose type carries N. A failed ASSERT inside leaves the lambda alone, and the
        // outer loop goes on.
        montgomery::with_word_count(tal_limbs(modulus_tal), [&](auto words) {
            constexpr int N = decltype(words)::value;
            const montgomery::modulus<N> md(modulus_tal);
            const mpz_class a = source.random_mpz(k) % m;
            const short_tal a_tal = make_tal<short_tal_capacity>(a);
            for (montgomery::word c : factors) {
                // multiply_word replaces x with the product, so a is loaded again for each factor.
                montgomery::word x[N];
                montgomery::to_words(a_tal, x);
                montgomery::multiply_word(md, x, c);
                short_tal got;
                montgomery::from_words(x, got);
                mpz_class c_mpz;
                // Imports the 64-bit word as one item of sizeof c bytes, which works also where
                // unsigned long is narrower than a word.
                mpz_import(c_mpz.get_mpz_t(), 1, 1, sizeof c, 0, 0, &c);
                // The plain product modulo m. No factor R^-1 appears here, unlike in the full
                // Montgomery products tested below.
                const mpz_class expected = a * c_mpz % m;
                ASSERT_EQ(to_mpz(got).get_str(), expected.get_str())
                    << a.get_str() << " * " << c << " mod " << m.get_str();
            }
        });
    }
}

// ---- Montgomery products -----------------------------------------------------

// a b R^-1 mod m computed by GMP, R = 2^(64 N).
template <int N>
mpz_class montgomery_product(const mpz_class& a, const mpz_class& b, const mpz_class& m)
{
    // Holds R at first and is then replaced by its inverse modulo m, which exists because the
    // caller passes odd moduli above 1.
    mpz_class r_inverse = mpz_class(1) << (montgomery::word_bits * N);
    mpz_invert(r_inverse.get_mpz_t(), r_inverse.get_mpz_t(), m.get_mpz_t());
    return a * b * r_inverse % m;
}

template <int N>
mpz_class words_value(const montgomery::word (&w)[N])
{
    short_tal t;
    montgomery::from_words(w, t);
    return to_mpz(t);
}

// The column code, the portable rows and (where the processor has them) the
// mulx/adcx/adox rows against GMP, for products and squares: every word
// count, moduli of all ones (the largest carries), with a small top word and
// random, operands up to m - 1.
TEST(primality, montgomery_products_of_every_kind_agree_with_gmp)
{
    operand_source source(9151);
    for (int i = 0; i < 3000; ++i) {
        const int k = source.between(1, short_tal_capacity);
        mpz_class m = source.random_mpz(k) | 1;
        if (i % 5 == 0) m = gmp_reference::limb_power(k) - 1;
        // The top limb is 1 with zeros below it down to the last limb. For k = 1 this gives 2,
        // which the next check drops as even.
        if (i % 5 == 1) m = gmp_reference::limb_power(k - 1) + 1;
        if (m <= 1 || m % 2 == 0) continue;
        const short_tal m_tal = make_tal<short_tal_capacity>(m);
        montgomery::with_word_count(tal_limbs(m_tal), [&](auto words) {
            constexpr int N = decltype(words)::value;
            using montgomery::word;
            montgomery::modulus<N> md(m_tal);
            // The largest operand comes every third round for a and every seventh for b, so both
            // are m - 1 every 21 rounds. The mpz_class casts give the two branches one type, since
            // GMP's expressions each have their own.
            const mpz_class a = i % 3 == 0 ? mpz_class(m - 1) : mpz_class(source.random_mpz(k) % m);
            const mpz_class b = i % 7 == 0 ? mpz_class(m - 1) : mpz_class(source.random_mpz(k) % m);
            word wa[N], wb[N];
            montgomery::to_words(make_tal<short_tal_capacity>(a), wa);
            montgomery::to_words(make_tal<short_tal_capacity>(b), wb);
            const std::string product = montgomery_product<N>(a, b, m).get_str();
            const std::string square = montgomery_product<N>(a, a, m).get_str();
            const std::string where = a.get_str() + ", " + b.get_str() + " mod " + m.get_str();

            word out[N];
            // The routine that adds one row is a template argument, so the same multiplication
            // runs with portable rows on any processor and with adx rows where they are available.
            montgomery::multiply_by_rows<N, carry_rows::add_row_portable<N>>(md, wa, wb, out);
            ASSERT_EQ(words_value(out).get_str(), product) << "portable rows " << where;
            if (carry_rows::processor_has_adx()) {
                montgomery::multiply_by_rows<N, carry_rows::add_row_adx<N>>(md, wa, wb, out);
                ASSERT_EQ(words_value(out).get_str(), product) << "adx rows " << where;
            }
            for (const bool rows : {false, true}) {
                // Sets the switch by hand so that both branches behind multiply and square are
                // tried. Without the instructions it stays false and the same path simply runs
                // twice.
                md.adx_rows = rows && carry_rows::processor_has_adx();
                montgomery::multiply(md, wa, wb, out);
                ASSERT_EQ(words_value(out).get_str(), product) << "multiply, rows " << rows << ", " << where;
                word x[N];
                for (int j = 0; j < N; ++j) x[j] = wa[j];
                montgomery::square(md, x);
                ASSERT_EQ(words_value(x).get_str(), square) << "square, rows " << rows << ", " << where;
            }
        });
    }
}

// ---- square root, powers ---------------------------------------------------

void expect_isqrt(const mpz_class& a)
{
    const tal t = make_tal(a);
    tal s;
    s.words[0] = 0;  // garbage that must be overwritten
    tal_isqrt(t, s);
    // GMP's sqrt rounds down, so for 3 the expected root is 1.
    const mpz_class expected = sqrt(a);
    ASSERT_TRUE(is_normal(s)) << "tal_isqrt(" << a.get_str() << ") = " << dump(s);
    ASSERT_EQ(text(s), text(expected)) << "tal_isqrt(" << a.get_str() << ")";
}

TEST(tal_isqrt, documented_cases)
{
    // Squares and the numbers just below them: 3 gives 1 and 4 gives 2, 65535 gives 255 and 65536
    // gives 256, and 4294967296 gives the first root of two limbs.
    const char* cases[] = {"0", "1", "2", "3", "4", "65535", "65536", "4294967295", "4294967296"};
    for (const char* c : cases) expect_isqrt(mpz_class(c));
}

TEST(tal_isqrt, agrees_with_gmp)
{
    operand_source source(7002);
    for (int i = 0; i < 4000; ++i) {
        // Lengths stop one short of a full slot, because tal_isqrt stops the program on a full
        // one.
        const int k = source.between(1, tal_capacity - 1);
        expect_isqrt(i % 2 == 0 ? source.random_mpz(k) : source.sparse_mpz(k));
    }
    // Squares, their neighbours, and the limb boundaries of every length.
    for (int k = 1; k <= 29; ++k) {
        for (int i = 0; i < 20; ++i) {
            const mpz_class root = source.random_mpz(k);
            const mpz_class square = root * root;
            expect_isqrt(square);
            expect_isqrt(square - 1);
            expect_isqrt(square + 1);
            // The largest number that still has this root. With root 5 it is 35, while 36 already
            // gives 6. In the same way square - 1, here 24, must give 4.
            expect_isqrt((root + 1) * (root + 1) - 1);
        }
    }
    for (int k = 1; k <= tal_capacity - 1; ++k) {
        expect_isqrt(gmp_reference::all_ones(k));
        expect_isqrt(gmp_reference::limb_power(k - 1));
        expect_isqrt(gmp_reference::limb_power(k - 1) + 1);
    }
}

TEST(tal_isqrt, result_may_be_the_operand)
{
    const mpz_class value("123456789012345678901234567890123456789012345678901234567890");
    tal a = make_tal(value);
    tal_isqrt(a, a);
    EXPECT_EQ(text(a), text(mpz_class(sqrt(value))));
}

TEST(tal_power, documented_cases)
{
    tal r;
    // 0^0 counts as 1, so a zero exponent must be decided before a zero base.
    tal_power(tal_zero, tal_zero, r);
    EXPECT_EQ(text(r), "1");
    tal_power(tal_ten, tal_zero, r);
    EXPECT_EQ(text(r), "1");
    tal_power(tal_zero, tal_five, r);
    EXPECT_EQ(text(r), "0");
    const tal e59 = from_text("59");
    tal_power(tal_ten, e59, r);
    mpz_class ten59;
    mpz_ui_pow_ui(ten59.get_mpz_t(), 10, 59);
    EXPECT_EQ(text(r), text(ten59));
    // A multi-limb exponent with the bases that keep the result small.
    const tal big_e = from_text("123456789012345678901234567890");
    tal_power(tal_one, big_e, r);
    EXPECT_EQ(text(r), "1");
    tal_power(tal_zero, big_e, r);
    EXPECT_EQ(text(r), "0");
}

TEST(tal_power, agrees_with_gmp)
{
    operand_source source(7003);
    for (int i = 0; i < 2000; ++i) {
        const int k = source.between(1, 20);
        const mpz_class base = i % 10 == 0 ? gmp_reference::all_ones(k) : source.random_mpz(k);
        // A base of b bits raised to e is below 2^(b * e), so this is the largest exponent for
        // which the bit lengths guarantee that the power fits into a slot.
        const unsigned long max_e = (tal_capacity * limb_bits) / mpz_sizeinbase(base.get_mpz_t(), 2);
        const unsigned long e = static_cast<unsigned long>(source.between(0, static_cast<int>(max_e)));
        mpz_class expected;
        mpz_pow_ui(expected.get_mpz_t(), base.get_mpz_t(), e);
        if (gmp_reference::limbs_needed(expected) > tal_capacity) continue;
        const tal b = make_tal(base);
        const tal et = make_tal(mpz_class(e));
        tal r;
        tal_power(b, et, r);
        ASSERT_TRUE(is_normal(r)) << base.get_str() << "^" << e << " = " << dump(r);
        ASSERT_EQ(text(r), text(expected)) << base.get_str() << "^" << e;
    }
}

TEST(tal_powmod, documented_cases)
{
    tal r;
    const tal m = from_text("1000003");
    tal_powmod(tal_five, tal_zero, m, r);
    EXPECT_EQ(text(r), "1");
    // e = 0 gives 1 whatever the modulus, 1 included.
    tal_powmod(tal_zero, tal_zero, tal_one, r);
    EXPECT_EQ(text(r), "1");
    // Modulo 1 a nonzero exponent gives 0, unlike the zero exponent above.
    tal_powmod(tal_zero, tal_five, tal_one, r);
    EXPECT_EQ(text(r), "0");
    tal_powmod(tal_zero, tal_five, m, r);
    EXPECT_EQ(text(r), "0");
}

TEST(tal_powmod, agrees_with_gmp)
{
    operand_source source(7004);
    for (int i = 0; i < 3000; ++i) {
        const int k = source.between(1, short_tal_capacity);
        mpz_class m = i % 7 == 0 ? source.sparse_mpz(k) : source.random_mpz(k);
        if (i % 2 == 0) m |= 1;  // both the Montgomery and the division path
        // The base is reduced below m before the call, and starts from a number no longer than m.
        const mpz_class base = mpz_class(source.random_mpz(source.between(1, k))) % m;
        const mpz_class e = source.random_mpz(source.between(1, short_tal_capacity));
        mpz_class expected;
        mpz_powm(expected.get_mpz_t(), base.get_mpz_t(), e.get_mpz_t(), m.get_mpz_t());
        const tal tb = make_tal(base), te = make_tal(e), tm = make_tal(m);
        tal r;
        tal_powmod(tb, te, tm, r);
        ASSERT_TRUE(is_normal(r)) << dump(r);
        ASSERT_EQ(text(r), text(expected))
            << "tal_powmod(" << base.get_str() << ", " << e.get_str() << ", " << m.get_str() << ")";
    }
}

TEST(tal_powmod, result_may_be_any_operand)
{
    const mpz_class base("1234567890123456789"), e("987654321987654321987"),
        m("340282366920938463463374607431768211297");
    mpz_class expected;
    mpz_powm(expected.get_mpz_t(), base.get_mpz_t(), e.get_mpz_t(), m.get_mpz_t());
    for (int which = 0; which < 3; ++which) {
        // Made anew for each turn, because the call overwrites one of the three with the result.
        tal b = make_tal(base), te = make_tal(e), tm = make_tal(m);
        // r is a second name for one of the operands, so the routine must have finished reading
        // that operand before it stores the result there.
        tal& r = which == 0 ? b : which == 1 ? te : tm;
        tal_powmod(b, te, tm, r);
        EXPECT_EQ(text(r), text(expected)) << "result in operand " << which;
    }
}

TEST(primality_death, size_limits_stop_the_program)
{
    // One limb more than a short slot holds, so the primality tests must refuse it, and tal_powmod
    // must refuse it as a modulus.
    const tal big = make_tal(gmp_reference::all_ones(short_tal_capacity + 1));
    const tal huge = make_tal(gmp_reference::all_ones(tal_capacity));
    tal r;
    EXPECT_DEATH(primtest(big), "primtest");
    EXPECT_DEATH(strong_prime_test(big), "strong_prime_test");
    EXPECT_DEATH(tal_powmod(tal_two, tal_two, big, r), "tal_powmod");
    // A zero modulus is refused too. The patterns ask just for the routine's name in the message.
    EXPECT_DEATH(tal_powmod(tal_two, tal_two, tal_zero, r), "tal_powmod");
    EXPECT_DEATH(tal_isqrt(huge, r), "tal_isqrt");
}

}  // namespace
