/*
 * Turns a factored term into its text line and its record bytes, returned as strings for the
 * caller to store. The text comes from GMP's decimal conversion behind a formatted index prefix.
 * The records take a longer path: each prime becomes a number slot in a factor list, the difficult
 * ones are collected as 16-bit words, stamped with the index and then split into bytes.
 */
#include "seqextend/term_output.h"

#include "formats/alq_writer.h"
#include "formats/index_prefix.h"
#include "tal/factor_list.h"

using namespace platform;
using namespace numbers;
using namespace formats;

namespace seqextend {

namespace {

constexpr std::string_view line_end = "\r\n";
constexpr std::size_t limb_bytes = sizeof(limb);
constexpr unsigned byte_bits = 8;
constexpr std::uint16_t low_byte = 0xFF;

std::string index_field(std::uint32_t index)
{
    char field[index_prefix_capacity];
    const std::size_t length = format_index_prefix(index, field);
    return std::string(field, length);
}

}  // namespace

bool to_short_tal(const mpz_class& n, short_tal& slot)
{
    const std::size_t bits = mpz_sizeinbase(n.get_mpz_t(), 2);
    if (bits > static_cast<std::size_t>(short_tal_bits)) return false;
    // GMP counts one bit for zero but exports no limbs, so zero is set separately.
    if (n == 0) {
        tal_set_small(0, slot);
        return true;
    }
    std::size_t count = 0;
    mpz_export(&slot.words[1], &count, -1, limb_bytes, 0, 0, n.get_mpz_t());
    // The length word holds twice the limb count, so three limbs give 6; the limbs follow from
    // words[1], lowest first.
    slot.words[0] = static_cast<limb>(2 * count);
    return true;
}

mpz_class from_tal(tal_cref t)
{
    mpz_class n;
    mpz_import(n.get_mpz_t(), static_cast<std::size_t>(tal_limbs(t)), -1, limb_bytes, 0, 0, &t.words[1]);
    return n;
}

// Factors are printed in the order given, without merging or sorting; an exponent of 1 is left
// out, so 12 ends as "12 = 2^2 * 3".
std::string elf_term_line(std::uint32_t index, const mpz_class& term, const prime_powers& factors)
{
    std::string line = index_field(index) + term.get_str() + " = ";
    for (std::size_t k = 0; k < factors.size(); ++k) {
        if (k != 0) line += " * ";
        line += factors[k].prime.get_str();
        if (factors[k].exponent != 1) {
            line += '^';
            line += std::to_string(factors[k].exponent);
        }
    }
    line += line_end;
    return line;
}

std::string elf_value_line(std::uint32_t index, const mpz_class& value)
{
    return index_field(index) + value.get_str() + std::string(line_end);
}

std::string elf_unfinished_line(std::uint32_t index, const mpz_class& term)
{
    return index_field(index) + term.get_str() + " = " + std::string(line_end);
}

bool term_record_bytes(std::uint32_t index, const prime_powers& factors, int already_stored, std::string& bytes)
{
    factor_list list;
    // Checked before the loop, since list.count indexes the fixed arrays there.
    if (factors.size() > static_cast<std::size_t>(factor_list_capacity)) return false;
    list.count = 0;
    for (const prime_power& f : factors) {
        if (!to_short_tal(f.prime, list.factor[list.count])) return false;
        list.exponent[list.count] = static_cast<std::uint16_t>(f.exponent);
        ++list.count;
    }
    record_buffer records;
    records.count = 0;
    if (!collect_difficult(list, records)) return false;
    stamp_term_index(static_cast<std::uint16_t>(index & alq_index_mask), records);
    // Records vary in length, so the skip walks them one by one; if already_stored exceeds what is
    // there, it stops at the end and bytes comes back empty, still with true.
    int skip_words = 0;
    for (int k = 0; k < already_stored && skip_words < records.count; ++k)
        skip_words += record_words(records.words, skip_words);
    // Cleared only after the last failure exit, so a false return leaves the caller's string
    // untouched.
    bytes.clear();
    for (int w = skip_words; w < records.count; ++w) {
        // Low byte first whatever the host's order: 0x1234 becomes 0x34, 0x12.
        bytes.push_back(static_cast<char>(records.words[w] & low_byte));
        bytes.push_back(static_cast<char>(records.words[w] >> byte_bits));
    }
    return true;
}

}  // namespace seqextend
