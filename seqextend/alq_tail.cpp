/*
 * Walks the records from the front by the lengths in their heads, without looking at the limbs,
 * and reports the offset behind the last one that fits whole.
 */
#include "seqextend/alq_tail.h"

#include "formats/alq_reader.h"

using namespace platform;
using namespace numbers;
using namespace formats;

namespace seqextend {

namespace {

constexpr std::uint64_t word_bytes = 2;

std::uint16_t word_at(std::string_view bytes, std::uint64_t offset)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                      (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

}  // namespace

alq_tail find_alq_tail(std::string_view bytes)
{
    alq_tail tail;
    const std::uint64_t size = bytes.size();
    std::uint64_t at = 0;
    while (at + word_bytes <= size) {
        const std::uint16_t head = word_at(bytes, at);
        std::uint64_t words = 0;
        const int limbs = head & alq_limbs_mask;
        if (limbs != alq_extended_mark) {
            words = 1 + static_cast<std::uint64_t>(limbs);
        } else {
            // A head whose count word is cut off is a torn end, not damage, so this test comes
            // before the count is read.
            if (at + 2 * word_bytes > size) break;
            const int count = word_at(bytes, at + word_bytes);
            if (!is_extended_limb_count(count)) {
                tail.damaged = true;
                break;
            }
            words = 2 + static_cast<std::uint64_t>(count);
        }
        // With a head of 3 limbs at offset 10 the record ends at 18; in 17 bytes it is torn and
        // whole_bytes stays 10.
        if (at + words * word_bytes > size) break;
        at += words * word_bytes;
    }
    tail.whole_bytes = at;
    return tail;
}

}  // namespace seqextend
