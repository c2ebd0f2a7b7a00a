#include "formats/alq_writer.h"

#include "formats/alq_reader.h"
#include "tal/tal.h"

static_assert(record_limb_capacity == alq_limbs_mask);

namespace {

bool is_difficult(tal_cref factor)
{
    return tal_limbs(factor) > 1 || factor.words[1] > largest_easy_factor;
}

}  // namespace

bool collect_difficult(const factor_list& sorted, record_buffer& records)
{
    records.count = 0;
    // An entry of exponent 0 ("1009^0") is no factor of the term: it is
    // never stored, and the largest factor is the last one that divides.
    int m = sorted.count;
    while (m > 0 && sorted.exponent[m - 1] == 0)
        --m;
    if (m > 0 && sorted.exponent[m - 1] == 1)
        --m;
    int k = 0;
    for (int i = 0; i < m; ++i) {
        const short_tal& f = sorted.factor[i];
        if (sorted.exponent[i] == 0 || !is_difficult(f))
            continue;
        int limbs = tal_limbs(f);
        if (limbs > record_limb_capacity)
            return false;
        records.words[k] = static_cast<std::uint16_t>(limbs);
        for (int j = 1; j <= limbs; ++j)
            records.words[k + j] = f.words[j];
        k += limbs + 1;
    }
    records.count = k;
    return true;
}

void stamp_term_index(std::uint16_t offset, record_buffer& records)
{
    auto stamp = static_cast<std::uint16_t>(offset << alq_index_shift);
    for (int c = 0; c < records.count;) {
        int limbs = records.words[c];
        records.words[c] = static_cast<std::uint16_t>(limbs | stamp);
        c += limbs + 1;
    }
}

void append_records(const record_buffer& records, word_sink& file)
{
    for (int c = 0; c < records.count; ++c)
        file.write_word(records.words[c]);
}
