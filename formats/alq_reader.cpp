#include "formats/alq_reader.h"

#include <utility>

#include "platform/run_time_error.h"

using namespace platform;
using namespace numbers;

namespace formats {

static_assert(alq_extended_max_limbs <= short_tal_capacity, "an extended record fits a term's slot");

alq_reader::alq_reader(std::string path) : file_(std::move(path))
{
    exhausted_ = file_.at_end();
    if (!exhausted_) read_head_word();
}

void alq_reader::read_head_word()
{
    head_word_ = file_.read_word();
    // Every record has limbs (or its limb count) behind its head word: a file
    // that ends here was cut inside a record, and that record's factor is lost.
    if (file_.at_end())
        run_time_error(dos_error::read_error, file_.path(), "read past end of file (a record is cut off)");
}

term_records alq_reader::collect_term(std::uint32_t index, stored_factors& found)
{
    found.count = 0;
    const std::uint16_t low_bits = static_cast<std::uint16_t>(index & alq_index_mask);
    while (!exhausted_ && (head_word_ >> alq_index_shift) == low_bits) {
        if (found.count == factor_list_capacity) return term_records::too_many;
        int limbs = 0;
        if (!read_limb_count(limbs)) {
            exhausted_ = true;
            return term_records::damaged;
        }
        read_limbs(limbs, found.factor[found.count]);
        ++found.count;
        exhausted_ = file_.at_end();
        if (!exhausted_) read_head_word();
    }
    return term_records::collected;
}

bool alq_reader::read_limb_count(int& limbs)
{
    limbs = head_word_ & alq_limbs_mask;
    if (limbs != alq_extended_mark) return true;
    const std::uint16_t count = file_.read_word();
    if (!is_extended_limb_count(count)) {
        damaged_count_ = count;
        return false;
    }
    limbs = count;
    return true;
}

void alq_reader::read_limbs(int limbs, short_tal& factor)
{
    // At most alq_extended_max_limbs, so the factor always fits its slot.
    for (int k = 1; k <= limbs; ++k) factor.words[k] = file_.read_word();
    // A damaged record may have a zero top limb; keeping the number in
    // normal form lets the factorization reject it as a non-factor instead
    // of computing with an invalid number.
    int top = limbs;
    while (top > 1 && factor.words[top] == 0) --top;
    factor.words[0] = static_cast<limb>(2 * top);
}

}  // namespace formats
