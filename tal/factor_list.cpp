#include "tal/factor_list.h"

#include <cstdint>
#include <utility>

namespace numbers {

namespace {

void swap_entries(factor_list& list, int i, int j)
{
    std::swap(list.factor[i], list.factor[j]);
    std::swap(list.exponent[i], list.exponent[j]);
}

void remove_entry(factor_list& list, int i)
{
    for (int k = i; k + 1 < list.count; ++k) {
        tal_copy(list.factor[k + 1], list.factor[k]);
        list.exponent[k] = list.exponent[k + 1];
    }
    --list.count;
}

}  // namespace

void sort_factor_list(factor_list& list)
{
    // Insertion sort: a list read from a file is mostly in order already,
    // and then costs one comparison an entry. An entry equal to one before
    // it stops next to it, so equal entries are always seen.
    bool equal_entries = false;
    for (int i = 1; i < list.count; ++i) {
        for (int j = i; j > 0; --j) {
            const int c = tal_compare(list.factor[j - 1], list.factor[j]);
            if (c <= 0) {
                equal_entries = equal_entries || c == 0;
                break;
            }
            swap_entries(list, j - 1, j);
        }
    }
    if (!equal_entries) return;
    int i = 0;
    while (i + 1 < list.count) {
        if (tal_compare(list.factor[i], list.factor[i + 1]) == 0) {
            list.exponent[i] = static_cast<std::uint16_t>(list.exponent[i] + list.exponent[i + 1]);
            remove_entry(list, i + 1);
        } else {
            ++i;
        }
    }
}

}  // namespace numbers
