/*
 * Finds sets of rows that cancel over GF(2). Rows that can be in no such set are dropped first,
 * and the columns still in use are renumbered densely. The rest is packed into words, each row
 * followed by a record of the original rows summed into it, and reduced by forward elimination.
 * Rows whose matrix part has become zero then give the dependencies through their records. Every
 * column number must be below `columns`, as it indexes the counts unchecked.
 */
#include "seqextend/gf2_matrix.h"

#include <algorithm>

#include "seqextend/vector_clones.h"

namespace seqextend {

namespace {

constexpr std::size_t word_bits = 64;

std::size_t words_for(std::size_t bits) { return (bits + word_bits - 1) / word_bits; }

// target ^= source over the words from `first` to `end`.
SEQEXTEND_VECTOR_CLONES
void add_row(std::uint64_t* target, const std::uint64_t* source, std::size_t first, std::size_t end)
{
    for (std::size_t k = first; k < end; ++k) target[k] ^= source[k];
}

// The rows left after taking out, again and again, every row with a column
// that no other row left has (such a row is in no dependency).
std::vector<std::size_t> without_singletons(const std::vector<std::vector<std::uint32_t>>& rows,
                                            std::vector<std::uint32_t>& column_count)
{
    std::vector<bool> alive(rows.size(), true);
    for (const std::vector<std::uint32_t>& row : rows)
        for (const std::uint32_t column : row) ++column_count[column];
    for (bool removed = true; removed;) {
        removed = false;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (!alive[r]) continue;
            bool singleton = false;
            for (const std::uint32_t column : rows[r]) singleton = singleton || column_count[column] == 1;
            if (!singleton) continue;
            alive[r] = false;
            removed = true;
            for (const std::uint32_t column : rows[r]) --column_count[column];
        }
    }
    std::vector<std::size_t> kept;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (alive[r]) kept.push_back(r);
    return kept;
}

}  // namespace

long gf2_surplus(const std::vector<std::vector<std::uint32_t>>& rows, std::size_t columns)
{
    std::vector<std::uint32_t> column_count(columns, 0);
    const std::vector<std::size_t> kept = without_singletons(rows, column_count);
    const long used = static_cast<long>(
        std::count_if(column_count.begin(), column_count.end(), [](std::uint32_t count) { return count != 0; }));
    // Signed, since it can be negative even when a dependency exists: two equal rows over three
    // columns give 2 - 3 = -1.
    return static_cast<long>(kept.size()) - used;
}

std::vector<std::vector<std::size_t>> gf2_dependencies(const std::vector<std::vector<std::uint32_t>>& rows,
                                                       std::size_t columns, std::size_t wanted)
{
    std::vector<std::uint32_t> column_count(columns, 0);
    const std::vector<std::size_t> kept = without_singletons(rows, column_count);
    // The columns still in use, the largest primes (the sparsest columns)
    // first, so that the elimination fills in late.
    std::vector<std::uint32_t> position(columns, 0);
    std::size_t used = 0;
    // With counts 2, 0, 2, 2, column 3 gets position 0, column 2 position 1 and column 0 position
    // 2; column 1 gets none.
    for (std::size_t c = columns; c-- > 0;)
        if (column_count[c] != 0) position[c] = static_cast<std::uint32_t>(used++);
    const std::size_t n = kept.size();
    const std::size_t column_words = words_for(used);
    const std::size_t stride = column_words + words_for(n);
    std::vector<std::uint64_t> data(n * stride, 0);
    std::vector<std::uint64_t*> row(n);
    for (std::size_t r = 0; r < n; ++r) {
        row[r] = data.data() + r * stride;
        for (const std::uint32_t c : rows[kept[r]])
            row[r][position[c] / word_bits] ^= std::uint64_t{1} << (position[c] % word_bits);
        // The record starts with the row's own bit. Later additions cover these words too, so bit
        // k tells whether kept[k] is in the sum, wherever the row is moved.
        row[r][column_words + r / word_bits] |= std::uint64_t{1} << (r % word_bits);
    }
    // The word of the current 64 columns of every row, side by side, so
    // that looking for the rows with a column's bit reads one array.
    std::vector<std::uint64_t> current(n, 0);
    std::size_t pivot = 0;
    for (std::size_t c = 0; c < used && pivot < n; ++c) {
        const std::size_t w = c / word_bits;
        const std::uint64_t bit = std::uint64_t{1} << (c % word_bits);
        // Loaded once per 64 columns; in between, swaps and additions must be repeated on this
        // array or the pivot search would read stale bits.
        if (c % word_bits == 0)
            for (std::size_t r = pivot; r < n; ++r) current[r] = row[r][w];
        std::size_t r = pivot;
        while (r < n && (current[r] & bit) == 0) ++r;
        // No remaining row has this column, so it needs no pivot and the same pivot row serves the
        // next column.
        if (r == n) continue;
        std::swap(row[r], row[pivot]);
        std::swap(current[r], current[pivot]);
        const std::uint64_t* source = row[pivot];
        const std::uint64_t source_word = current[pivot];
        for (std::size_t other = pivot + 1; other < n; ++other) {
            if ((current[other] & bit) == 0) continue;
            std::uint64_t* target = row[other];
            // Starting at word w is enough, because rows from the pivot down are already zero in
            // all earlier columns. It must run to stride to carry the record along.
            add_row(target, source, w, stride);
            current[other] ^= source_word;
        }
        ++pivot;
    }
    std::vector<std::vector<std::size_t>> dependencies;
    // Rows from the pivot on have no column left. For {0,1}, {1,2}, {0,2}, two pivots are found
    // and the third row ends as zero with the record 0, 1, 2.
    for (std::size_t r = pivot; r < n && dependencies.size() < wanted; ++r) {
        std::vector<std::size_t> members;
        for (std::size_t k = 0; k < n; ++k)
            if (row[r][column_words + k / word_bits] >> (k % word_bits) & 1) members.push_back(kept[k]);
        if (!members.empty()) dependencies.push_back(std::move(members));
    }
    return dependencies;
}

}  // namespace seqextend
