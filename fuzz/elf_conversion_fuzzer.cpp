// The .elf reading of seqpack against a model written with GMP from the
// format's rules:
//   - parse_elf_line on every line of the input: index, term, factors and
//     exponents, the capacity checks and where reading stops;
//   - elf_to_alq on the input as a whole file: the .alq it writes must hold
//     exactly the records the model derives (the lines that multiply out,
//     their difficult factors in ordinary or extended records, the offsets,
//     the 12-bit order rules), it must count the lines left out as the model
//     does (a partly factored last line is not one), and no temporary file
//     may stay behind.
// Nothing on this path may end the program: the input is a regular file in
// a private directory, so every file operation succeeds, and any exit is a
// finding (libFuzzer reports it).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "formats/elf_line.h"
#include "fuzz/fuzz_support.h"
#include "platform/text_file.h"
#include "seqpack/elf_to_alq.h"
#include "seqpack/index_display.h"
#include "tal/channels.h"
#include "tal/prime_table.h"

using namespace platform;
using namespace numbers;
using namespace formats;
using namespace seqpack;

namespace {

using fuzz::to_mpz;

constexpr int small_bits = 16;  // indexes and exponents are 16-bit
constexpr int slot_bits = short_tal_capacity * limb_bits;
constexpr int product_bits = tal_capacity * limb_bits;
constexpr int max_factors = factor_list_capacity;
constexpr int record_limbs = 15;                               // in the head word's 4 bits
constexpr int extended_record_limbs = short_tal_capacity / 2;  // below the square root of a term
constexpr std::size_t first_factor_run = 3;
constexpr unsigned easy_factor_bound = 256;
constexpr std::int64_t index_period = 4096;

const char* const elf_name = "t.elf";
const char* const alq_name = "t.alq";
std::string elf_path, alq_path;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string printable(std::string_view s)
{
    return "hex " + fuzz::hex_bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

std::size_t bits(const mpz_class& v) { return v == 0 ? 0 : mpz_sizeinbase(v.get_mpz_t(), 2); }

struct model_factor {
    mpz_class value;
    unsigned exponent;
};

enum class model_outcome { ok, term_too_big, factor_too_big, too_many_factors };

struct model_line {
    bool index_too_big = false;
    unsigned index = 0;
    mpz_class term = 0;
    std::vector<model_factor> factors;
    int exponents_too_big = 0;
    model_outcome outcome = model_outcome::ok;
    std::size_t runs = 0;  // of digits on the line
};

struct digit_run {
    std::size_t begin, end;
};

std::vector<digit_run> digit_runs(std::string_view text)
{
    std::vector<digit_run> runs;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!is_digit(text[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && is_digit(text[j])) ++j;
        runs.push_back({i, j});
        i = j;
    }
    return runs;
}

// The value of a run, or -1 when it has more than `max_bits` bits (checked
// on the digit count first, so megabyte runs cost nothing).
mpz_class run_value(std::string_view text, digit_run r, std::size_t max_bits)
{
    std::size_t b = r.begin;
    while (b + 1 < r.end && text[b] == '0') ++b;
    // Each decimal digit adds more than 3 bits.
    if ((r.end - b - 1) * 3 > max_bits) return -1;
    mpz_class v(std::string(text.substr(b, r.end - b)), 10);
    return bits(v) > max_bits ? mpz_class(-1) : v;
}

model_line parse_model(std::string_view text)
{
    model_line line;
    const std::vector<digit_run> runs = digit_runs(text);
    line.runs = runs.size();
    std::size_t k = 0;
    if (k < runs.size()) {
        mpz_class v = run_value(text, runs[k++], small_bits);
        if (v < 0) {
            line.index_too_big = true;
        } else {
            line.index = static_cast<unsigned>(v.get_ui());
        }
    }
    if (k < runs.size()) {
        mpz_class v = run_value(text, runs[k++], slot_bits);
        if (v < 0) {
            line.outcome = model_outcome::term_too_big;
            return line;
        }
        line.term = v;
    }
    while (k < runs.size()) {
        if (static_cast<int>(line.factors.size()) == max_factors) {
            line.outcome = model_outcome::too_many_factors;
            return line;
        }
        const digit_run r = runs[k++];
        mpz_class f = run_value(text, r, slot_bits);
        if (f < 0) {
            line.outcome = model_outcome::factor_too_big;
            return line;
        }
        unsigned exponent = 1;
        if (r.end < text.size() && text[r.end] == '^') {
            exponent = 0;  // a '^' with no digits after it
            if (k < runs.size()) {
                mpz_class e = run_value(text, runs[k++], small_bits);
                if (e < 0) {
                    ++line.exponents_too_big;
                    exponent = 1;
                } else {
                    exponent = static_cast<unsigned>(e.get_ui());
                }
            }
        }
        line.factors.push_back({f, exponent});
    }
    return line;
}

void compare_parse(std::string_view text, const model_line& want, const elf_line& got)
{
    const std::string where = " for the line " + printable(text);
    FUZZ_CHECK(got.index_too_big == want.index_too_big, "parse_elf_line: index_too_big" + where);
    FUZZ_CHECK(got.index == (want.index_too_big ? 0 : want.index), "parse_elf_line: index" + where);
    FUZZ_CHECK(got.exponents_too_big == want.exponents_too_big, "parse_elf_line: exponents_too_big" + where);
    FUZZ_CHECK(static_cast<int>(got.outcome) == static_cast<int>(want.outcome),
               "parse_elf_line: outcome " + std::to_string(static_cast<int>(got.outcome)) + " expected " +
                   std::to_string(static_cast<int>(want.outcome)) + where);
    if (want.outcome == model_outcome::term_too_big) return;
    FUZZ_CHECK(fuzz::normal_form(got.term, short_tal_capacity) && to_mpz(got.term) == want.term,
               "parse_elf_line: term " + to_mpz(got.term).get_str() + where);
    if (want.outcome != model_outcome::ok) return;
    FUZZ_CHECK(got.factors.count == static_cast<int>(want.factors.size()), "parse_elf_line: factor count" + where);
    for (int i = 0; i < got.factors.count; ++i) {
        const model_factor& f = want.factors[static_cast<std::size_t>(i)];
        FUZZ_CHECK(fuzz::normal_form(got.factors.factor[i], short_tal_capacity) &&
                       to_mpz(got.factors.factor[i]) == f.value && got.factors.exponent[i] == f.exponent,
                   "parse_elf_line: factor " + std::to_string(i + 1) + where);
    }
}

enum class model_verdict { ok, wrong, product_too_big };

// Whether the factors multiply to the term; products beyond a full tal are
// not formed (they cannot equal a term). 0 has no factorization: a factor 0
// would make any list multiply to it. `product` is the product when it fits.
model_verdict check_product(const model_line& line, mpz_class& product)
{
    product = 1;
    for (const model_factor& f : line.factors) {
        if (f.value == 0 && f.exponent > 0) {
            product = 0;
            return model_verdict::wrong;
        }
    }
    for (const model_factor& f : line.factors) {
        if (f.value == 1 || f.exponent == 0) continue;
        if ((bits(f.value) - 1) * f.exponent > static_cast<std::size_t>(product_bits))
            return model_verdict::product_too_big;
        mpz_class power;
        mpz_pow_ui(power.get_mpz_t(), f.value.get_mpz_t(), f.exponent);
        product *= power;
        if (bits(product) > static_cast<std::size_t>(product_bits)) return model_verdict::product_too_big;
    }
    return product == line.term && line.term != 0 ? model_verdict::ok : model_verdict::wrong;
}

void append_words(std::vector<std::uint16_t>& words, const mpz_class& v)
{
    mpz_class x = v;
    while (x != 0) {
        words.push_back(static_cast<std::uint16_t>(mpz_class(x & 0xFFFF).get_ui()));
        x >>= limb_bits;
    }
}

// The .alq words elf_to_alq must write for the lines of a file, and the
// lines it leaves out: those whose factors the .elf holds and the .alq does
// not. A line whose factorization fails the check is judged when the next
// line comes: as the last line it is no loss (partly factored, it is
// unfinished; wrong, it is where the work on the sequence goes on).
class conversion_model {
public:
    void line(const model_line& l)
    {
        const std::int64_t position = next_position(l);
        if (held_ && held_has_factors_) ++lost;
        held_ = false;
        if (l.outcome != model_outcome::ok) {
            if (l.outcome != model_outcome::term_too_big || l.runs >= first_factor_run) ++lost;
            return;
        }
        mpz_class product;
        switch (check_product(l, product)) {
            case model_verdict::product_too_big: ++lost; return;
            case model_verdict::wrong:
                held_ = true;
                held_has_factors_ = !l.factors.empty();
                return;
            case model_verdict::ok: break;
        }
        if (l.factors.empty()) return;
        // An entry of exponent 0 ("1009^0") is no factor of the term: it is
        // never stored, and the largest factor is the last that divides.
        std::map<mpz_class, std::uint16_t> merged;
        for (const model_factor& f : l.factors)
            merged[f.value] = static_cast<std::uint16_t>(merged[f.value] + f.exponent);
        std::vector<std::pair<mpz_class, std::uint16_t>> sorted;
        for (const auto& entry : merged)
            if (entry.second != 0) sorted.push_back(entry);
        if (sorted.empty()) return;
        if (sorted.back().second == 1) sorted.pop_back();
        std::vector<std::uint16_t> records;
        for (const auto& [f, e] : sorted) {
            if (f <= easy_factor_bound) continue;
            std::vector<std::uint16_t> limbs;
            append_words(limbs, f);
            const auto stamp = static_cast<std::uint16_t>((position & 0xFFF) << 4);
            if (static_cast<int>(limbs.size()) > extended_record_limbs) {
                ++lost;  // the format cannot hold it: the line stores nothing
                return;
            }
            if (static_cast<int>(limbs.size()) > record_limbs) {
                // An extended record: limb count 0 in the head, then the count.
                records.push_back(stamp);
                records.push_back(static_cast<std::uint16_t>(limbs.size()));
            } else {
                records.push_back(static_cast<std::uint16_t>(stamp | limbs.size()));
            }
            records.insert(records.end(), limbs.begin(), limbs.end());
        }
        if (records.empty()) return;
        if (!storing_) {
            ++lost;
            return;
        }
        const std::int64_t lowest = has_last_ ? last_ + 1 : 0;
        const std::int64_t highest = has_last_ ? last_ + index_period - 1 : index_period - 1;
        if (position < lowest || position > highest) {
            storing_ = false;
            ++lost;
            return;
        }
        words.insert(words.end(), records.begin(), records.end());
        last_ = position;
        has_last_ = true;
    }

    std::vector<std::uint16_t> words;
    std::uint64_t lost = 0;

private:
    // The offset counts from the first line with a valid index; a line with
    // an index too big takes the place behind the line before it.
    std::int64_t next_position(const model_line& l)
    {
        if (l.index_too_big) return ++previous_;
        if (!first_known_) {
            first_index_ = static_cast<std::int64_t>(l.index) - (previous_ + 1);
            first_known_ = true;
        }
        previous_ = static_cast<std::int64_t>(l.index) - first_index_;
        return previous_;
    }

    bool first_known_ = false;
    std::int64_t first_index_ = 0;
    std::int64_t previous_ = -1;
    bool has_last_ = false;
    std::int64_t last_ = 0;
    bool storing_ = true;
    bool held_ = false;
    bool held_has_factors_ = false;
};

// The lines of a file as the reader returns them: LF ends a line, a CR
// before it is not part of the line, a last line without LF still counts.
std::vector<std::string_view> file_lines(std::string_view file)
{
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    while (begin < file.size()) {
        std::size_t lf = file.find('\n', begin);
        std::size_t end = lf == std::string_view::npos ? file.size() : lf;
        std::string_view l = file.substr(begin, end - begin);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        lines.push_back(l);
        if (lf == std::string_view::npos) break;
        begin = lf + 1;
    }
    return lines;
}

std::string words_hex(const std::vector<std::uint16_t>& words)
{
    std::string s;
    char buf[8];
    for (std::uint16_t w : words) {
        std::snprintf(buf, sizeof buf, "%04x ", w);
        s += buf;
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silence_screen();
    const std::string& dir = fuzz::private_directory("seqtools-fuzz-elf");
    elf_path = dir + "/" + elf_name;
    alq_path = dir + "/" + alq_name;
    channels[0] = &text_writer::screen();
    channel_count = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    conversion_model model;
    elf_line parsed;
    for (std::string_view text : file_lines(file)) {
        const model_line want = parse_model(text);
        parse_elf_line(text, parsed);
        compare_parse(text, want, parsed);
        model.line(want);
    }

    fuzz::write_file(elf_path, data, size);
    {
        index_display display(text_writer::screen(), false);
        display.begin("t");
        const std::uint64_t lost = elf_to_alq(elf_path, alq_path, display);
        display.end();
        FUZZ_CHECK(lost == model.lost, "elf_to_alq: " + std::to_string(lost) + " lines not stored, expected " +
                                           std::to_string(model.lost) + " for the file " + printable(file));
    }
    const std::string alq = fuzz::read_file(alq_path);
    std::vector<std::uint16_t> got;
    for (std::size_t i = 0; i + 1 < alq.size(); i += 2)
        got.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(alq[i]) |
                                                 static_cast<unsigned char>(alq[i + 1]) << 8));
    FUZZ_CHECK(alq.size() % 2 == 0 && got == model.words,
               "elf_to_alq: wrote " + words_hex(got) + "\n  expected " + words_hex(model.words));
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::private_directory("")))
        entries += entry.path().filename() != elf_name && entry.path().filename() != alq_name;
    FUZZ_CHECK(entries == 0, "elf_to_alq: a temporary file stayed behind");
    std::filesystem::remove(alq_path);
    return 0;
}
