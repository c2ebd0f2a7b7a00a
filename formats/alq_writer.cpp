#include "formats/alq_writer.h"

#include "tal/tal.h"

using namespace platform;
using namespace numbers;

namespace formats {

namespace {

bool is_difficult(tal_cref factor) { return tal_limbs(factor) > 1 || factor.words[1] > largest_easy_factor; }

// Writes the record of a factor of at most alq_extended_max_limbs limbs at
// `words` without its index; returns the number of words used.
int put_record(const short_tal& factor, std::uint16_t* words)
{
    const int limbs = tal_limbs(factor);
    int head = record_head_words;
    if (limbs <= record_limb_capacity) {
        words[0] = static_cast<std::uint16_t>(limbs);
    } else {
        words[0] = alq_extended_mark;
        words[1] = static_cast<std::uint16_t>(limbs);
        head = extended_head_words;
    }
    for (int j = 1; j <= limbs; ++j) words[head + j - 1] = factor.words[j];
    return head + limbs;
}

constexpr int word_byte_bits = 8;
constexpr unsigned word_byte_mask = 0xFF;

static_assert(wide_tal_capacity <= record_limb_capacity, "a 128-bit factor fits an ordinary record");

// Writes the ordinary record of a 128-bit factor at `words` without its
// index; returns the number of words used.
int put_wide_record(decimal_wide factor, std::uint16_t* words)
{
    int limbs = 0;
    do {
        words[record_head_words + limbs] = static_cast<std::uint16_t>(factor);
        factor >>= limb_bits;
        ++limbs;
    } while (factor != 0);
    words[0] = static_cast<std::uint16_t>(limbs);
    return record_head_words + limbs;
}

// The entries that may be stored: those before the trailing ones of
// exponent 0 ("1009^0" is no factor of the term), without the largest
// factor when it occurs once.
template <typename Exponents>
int storable_entries(int count, const Exponents& exponent)
{
    int m = count;
    while (m > 0 && exponent[m - 1] == 0) --m;
    if (m > 0 && exponent[m - 1] == 1) --m;
    return m;
}

}  // namespace

int record_words(const std::uint16_t* words, int c)
{
    const int limbs = words[c] & alq_limbs_mask;
    if (limbs == alq_extended_mark) return extended_head_words + words[c + 1];
    return record_head_words + limbs;
}

void collect_difficult_wide(const decimal_wide* sorted, const std::uint16_t* exponents, int count,
                            record_buffer& records)
{
    const int m = storable_entries(count, exponents);
    // The difficult factors are the last ones of the list: most lines have
    // only a few.
    int first = m;
    while (first > 0 && sorted[first - 1] > largest_easy_factor) --first;
    int k = 0;
    for (int i = first; i < m; ++i) {
        if (exponents[i] != 0) k += put_wide_record(sorted[i], records.words + k);
    }
    records.count = k;
}

int records_as_bytes(const record_buffer& records, char* bytes)
{
    for (int c = 0; c < records.count; ++c) {
        const std::uint16_t w = records.words[c];
        bytes[2 * c] = static_cast<char>(w & word_byte_mask);
        bytes[2 * c + 1] = static_cast<char>(w >> word_byte_bits);
    }
    return 2 * records.count;
}

bool collect_difficult(const factor_list& sorted, record_buffer& records)
{
    records.count = 0;
    // An entry of exponent 0 ("1009^0") is no factor of the term: it is
    // never stored, and the largest factor is the last one that divides.
    const int m = storable_entries(sorted.count, sorted.exponent);
    int k = 0;
    for (int i = 0; i < m; ++i) {
        const short_tal& f = sorted.factor[i];
        if (sorted.exponent[i] == 0 || !is_difficult(f)) continue;
        if (tal_limbs(f) > alq_extended_max_limbs) return false;
        k += put_record(f, records.words + k);
    }
    records.count = k;
    return true;
}

void stamp_term_index(std::uint16_t offset, record_buffer& records)
{
    auto stamp = static_cast<std::uint16_t>(offset << alq_index_shift);
    for (int c = 0; c < records.count;) {
        const int length = record_words(records.words, c);
        records.words[c] = static_cast<std::uint16_t>(records.words[c] | stamp);
        c += length;
    }
}

void append_records(const record_buffer& records, word_sink& file)
{
    for (int c = 0; c < records.count; ++c) file.write_word(records.words[c]);
}

}  // namespace formats
