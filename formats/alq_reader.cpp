#include "formats/alq_reader.h"

#include <utility>

#include "platform/run_time_error.h"

alq_reader::alq_reader(std::string path) : file_(std::move(path)) {
    exhausted_ = file_.at_end();
    if (!exhausted_) read_head_word();
}

void alq_reader::read_head_word() {
    head_word_ = file_.read_word();
    // Every record has limbs behind its head word: a file that ends here was
    // cut inside a record, and that record's factor is lost.
    if (file_.at_end()) run_time_error(dos_error::read_error, file_.path(), "read past end of file (a record is cut off)");
}

bool alq_reader::collect_term(std::uint32_t index, stored_factors& found) {
    found.count = 0;
    const std::uint16_t low_bits = static_cast<std::uint16_t>(index & alq_index_mask);
    while (!exhausted_ && (head_word_ >> alq_index_shift) == low_bits) {
        if (found.count == factor_list_capacity) return false;
        read_factor(found.factor[found.count]);
        ++found.count;
        exhausted_ = file_.at_end();
        if (!exhausted_) read_head_word();
    }
    return true;
}

void alq_reader::read_factor(short_tal& factor) {
    // At most 15 limbs by the 4-bit field, so the factor always fits its slot.
    const int limbs = head_word_ & alq_limbs_mask;
    for (int k = 1; k <= limbs; ++k) factor.words[k] = file_.read_word();
    // A damaged record may have no limbs or a zero top limb; keeping the
    // number in normal form lets the factorization reject it as a non-factor
    // instead of computing with an invalid number.
    int top = limbs;
    while (top > 1 && factor.words[top] == 0) --top;
    if (top == 0) {
        factor.words[1] = 0;
        top = 1;
    }
    factor.words[0] = static_cast<limb>(2 * top);
}
