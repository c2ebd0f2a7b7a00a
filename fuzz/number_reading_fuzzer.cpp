// Reading numbers out of text, against models written from the routines'
// contracts with GMP:
//   - string_to_tal and try_string_to_tal (every character counts its code
//     minus 48, modulo 65536, as a digit; the value must fit the slot),
//   - next_number over a whole text and from a position inside it,
//   - read_number_parameter (the signed 32-bit reading of bounds and names),
//   - set_upper_limit (the limit mode's mantissa and exponent).
// The input is the text; for the limit mode it is cut at its first NUL into
// mantissa and exponent.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/number_parameter.h"
#include "seqgrow/upper_limit.h"
#include "tal/conversions.h"
#include "tal/next_number.h"

using namespace platform;
using namespace numbers;
using namespace seqgrow;

namespace {

using fuzz::to_mpz;

constexpr int slot_bits(int capacity) { return capacity * limb_bits; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string printable(std::string_view s)
{
    return "hex " + fuzz::hex_bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// The value string_to_tal gives a text: digits from the last character to
// the first, each its code minus 48 modulo 65536.
mpz_class text_value(std::string_view s)
{
    mpz_class v = 0;
    for (char c : s) v = v * 10 + ((static_cast<unsigned>(static_cast<unsigned char>(c)) + 65536u - 48u) % 65536u);
    return v;
}

template <int Capacity>
void check_conversion(std::string_view s, const mpz_class& value)
{
    tal_slot<Capacity> t;
    const bool fits = mpz_sizeinbase(value.get_mpz_t(), 2) <= static_cast<std::size_t>(slot_bits(Capacity));
    const bool got = try_string_to_tal(s, t);
    FUZZ_CHECK(got == fits, "try_string_to_tal (capacity " + std::to_string(Capacity) + "): returned " +
                                std::to_string(got) + " for " + printable(s));
    if (!fits) return;
    FUZZ_CHECK(fuzz::normal_form(t, Capacity), "try_string_to_tal: not in normal form for " + printable(s));
    FUZZ_CHECK(to_mpz(t) == value, "try_string_to_tal: got " + to_mpz(t).get_str() + ", expected " + value.get_str() +
                                       " for " + printable(s));
    tal_slot<Capacity> u;
    string_to_tal(s, u);
    FUZZ_CHECK(to_mpz(u) == value, "string_to_tal: got " + to_mpz(u).get_str() + " for " + printable(s));
}

void check_string_to_tal(std::string_view s)
{
    const mpz_class value = text_value(s);
    check_conversion<1>(s, value);
    check_conversion<5>(s, value);
    check_conversion<short_tal_capacity>(s, value);
    check_conversion<tal_capacity>(s, value);
}

// The runs of digits of a text at or after pos, as next_number must find them.
void check_next_number(std::string_view text, std::size_t start)
{
    std::size_t pos = start;
    std::size_t expected = start;
    for (;;) {
        std::size_t i = expected;
        while (i < text.size() && !is_digit(text[i])) ++i;
        std::size_t j = i;
        while (j < text.size() && is_digit(text[j])) ++j;
        std::string_view digits;
        const bool found = next_number(text, pos, digits);
        const std::string where = " at " + std::to_string(expected) + " in " + printable(text);
        if (i >= text.size()) {
            FUZZ_CHECK(!found && pos == text.size(), "next_number: a run found past the last one" + where);
            return;
        }
        FUZZ_CHECK(found, "next_number: run at " + std::to_string(i) + " missed" + where);
        FUZZ_CHECK(digits.data() == text.data() + i && digits.size() == j - i && pos == j,
                   "next_number: wrong run" + where);
        expected = j;
    }
}

// read_number_parameter's model: blanks, a sign, decimal digits up to
// 2147483647 or '$' and 1 to 8 hexadecimal digits, nothing after them.
bool model_parameter(std::string_view text, std::int32_t& value)
{
    std::size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    std::uint64_t v = 0;
    if (p < text.size() && text[p] == '$') {
        std::string_view hex = text.substr(p + 1);
        if (hex.empty() || hex.size() > 8) return false;
        for (char c : hex) {
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return false;
            v = v * 16 + static_cast<std::uint64_t>(d);
        }
    } else {
        std::string_view dec = text.substr(p);
        if (dec.empty()) return false;
        for (char c : dec) {
            if (!is_digit(c)) return false;
            v = v * 10 + static_cast<std::uint64_t>(c - '0');
            if (v > 2147483647u) return false;
        }
    }
    const std::uint32_t bits = static_cast<std::uint32_t>(v);
    value = static_cast<std::int32_t>(negative ? 0u - bits : bits);
    return true;
}

void check_parameter(std::string_view text)
{
    std::int32_t want = 12345, got = 12345;
    const bool ok_want = model_parameter(text, want);
    const bool ok_got = read_number_parameter(text, got);
    FUZZ_CHECK(ok_want == ok_got && want == got, "read_number_parameter: got " + std::to_string(ok_got) + "/" +
                                                     std::to_string(got) + ", expected " + std::to_string(ok_want) +
                                                     "/" + std::to_string(want) + " for " + printable(text));
}

bool all_digits(std::string_view s)
{
    if (s.empty()) return false;
    for (char c : s)
        if (!is_digit(c)) return false;
    return true;
}

void check_upper_limit(std::string_view text)
{
    const std::size_t cut = text.find('\0');
    if (cut == std::string_view::npos) return;
    const std::string_view mantissa = text.substr(0, cut), exponent = text.substr(cut + 1);
    set_default_upper_limit();
    const mpz_class before = to_mpz(upper_limit);
    const bool got = set_upper_limit(mantissa, exponent);
    const bool valid = all_digits(mantissa) && all_digits(exponent);
    FUZZ_CHECK(got == valid, "set_upper_limit: returned " + std::to_string(got) + " for " + printable(text));
    if (!valid) {
        FUZZ_CHECK(to_mpz(upper_limit) == before,
                   "set_upper_limit: the limit changed on failure for " + printable(text));
        return;
    }
    const mpz_class largest = mpz_class(1) << slot_bits(short_tal_capacity);
    const mpz_class m(std::string(mantissa), 10);
    mpz_class want;
    const std::size_t first = exponent.find_first_not_of('0');
    const std::string_view e = first == std::string_view::npos ? std::string_view("0") : exponent.substr(first);
    // 10^e exceeds 2^e, so an exponent of short_tal_bits or more gives the
    // largest limit whatever the mantissa, and needs no power.
    constexpr std::size_t exponent_digits_beyond = 5;  // 10000 > short_tal_bits
    static_assert(short_tal_bits < 10000);
    if (m == 0) {
        want = 0;
    } else if (e.size() >= exponent_digits_beyond || std::stoi(std::string(e)) >= short_tal_bits) {
        want = largest;
    } else {
        mpz_ui_pow_ui(want.get_mpz_t(), 10, static_cast<unsigned long>(std::stoi(std::string(e))));
        want *= m;
        if (want > largest) want = largest;
    }
    FUZZ_CHECK(fuzz::normal_form(upper_limit, tal_capacity) && to_mpz(upper_limit) == want,
               "set_upper_limit: got " + to_mpz(upper_limit).get_str() + ", expected " + want.get_str() + " for " +
                   printable(text));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silence_screen();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_string_to_tal(text);
    check_next_number(text, 0);
    if (size > 0) check_next_number(text, data[0] % (size + 1));
    check_parameter(text);
    check_upper_limit(text);
    return 0;
}
