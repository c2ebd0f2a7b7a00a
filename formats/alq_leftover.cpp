#include "formats/alq_leftover.h"

#include <cstddef>
#include <optional>

#include "formats/alq_reader.h"
#include "platform/byte_reader.h"

using namespace platform;
using namespace numbers;

namespace formats {

namespace {

constexpr std::int64_t index_period = alq_index_mask + 1;
constexpr unsigned byte_bits = 8;

// The words of a file, or of its bytes in memory, read forward, with the
// stray byte of an odd length noted instead of failing.
class word_stream {
public:
    explicit word_stream(const std::string& path) : data_(buffer_) { file_.emplace(path); }
    explicit word_stream(std::string_view bytes) : data_(bytes.data()), end_(bytes.size()), eof_(true) {}

    bool next(std::uint16_t& word)
    {
        if (end_ - begin_ < 2 && !fill()) return false;
        word = static_cast<std::uint16_t>(static_cast<unsigned char>(data_[begin_]) |
                                          static_cast<unsigned char>(data_[begin_ + 1]) << byte_bits);
        begin_ += 2;
        ++words_read_;
        return true;
    }

    // After next() has returned false: one byte was left over.
    bool stray_byte() const { return end_ - begin_ == 1; }
    std::uint64_t words_read() const { return words_read_; }
    void close()
    {
        if (file_) file_->close();
    }

private:
    bool fill()
    {
        if (eof_) return false;
        if (begin_ > 0) {
            for (std::size_t i = begin_; i < end_; ++i) buffer_[i - begin_] = buffer_[i];
            end_ -= begin_;
            begin_ = 0;
        }
        while (end_ < 2 && !eof_) {
            std::size_t n = file_->read(buffer_ + end_, sizeof buffer_ - end_);
            if (n == 0) eof_ = true;
            end_ += n;
        }
        return end_ >= 2;
    }

    std::optional<byte_reader> file_;  // none for bytes in memory
    char buffer_[8192];
    const char* data_;
    std::size_t begin_ = 0, end_ = 0;
    bool eof_ = false;
    std::uint64_t words_read_ = 0;
};

bool matches(std::uint16_t head, std::int64_t term) { return (head >> alq_index_shift) == (term & alq_index_mask); }

enum class record_end {
    whole,
    cut_off,    // the file ends inside the record
    bad_count,  // an extended record's limb count is out of range
};

// Reads the limbs behind `head`, and the limb count of an extended record.
record_end skip_limbs(word_stream& in, std::uint16_t head)
{
    std::uint16_t word = 0;
    int limbs = head & alq_limbs_mask;
    if (limbs == alq_extended_mark) {
        if (!in.next(word)) return record_end::cut_off;
        if (!is_extended_limb_count(word)) return record_end::bad_count;
        limbs = word;
    }
    for (int k = 0; k < limbs; ++k)
        if (!in.next(word)) return record_end::cut_off;
    return record_end::whole;
}

}  // namespace

bool waits_beyond(std::uint16_t head, std::int64_t from, std::int64_t to)
{
    if (to < from) return true;
    if (to - from + 1 >= index_period) return false;
    const std::int64_t wanted = head >> alq_index_shift;
    const std::int64_t first = from + ((wanted - (from & alq_index_mask)) % index_period + index_period) % index_period;
    return first > to;
}

namespace {

alq_leftover survey(word_stream& in, const std::vector<std::uint32_t>& held_terms)
{
    alq_leftover result;
    std::uint16_t head = 0;
    bool pending = in.next(head);
    std::uint64_t head_word = 0;
    const std::int64_t last = held_terms.empty() ? -1 : static_cast<std::int64_t>(held_terms.back());
    std::size_t next_held = 0;
    for (std::int64_t term = 0; term <= last && pending; ++term) {
        while (held_terms[next_held] < term) ++next_held;
        const bool held = held_terms[next_held] == term;
        while (pending && matches(head, term)) {
            const record_end end = skip_limbs(in, head);
            if (end != record_end::whole) {
                // What follows a bad count cannot be read as records, and
                // may still hold some: it is lost even at a held term.
                result.damaged = true;
                result.damage_lost = !held || end == record_end::bad_count;
                result.unreadable_rest = held && end == record_end::bad_count;
                in.close();
                return result;
            }
            if (!held) ++result.met_at_missing_terms;
            head_word = in.words_read();
            pending = in.next(head);
        }
    }
    if (!pending) {
        // Behind records that were all met, a stray byte holds nothing.
        result.damaged = in.stray_byte();
        in.close();
        return result;
    }
    result.pending_from_word = head_word;
    result.pending_head = head;
    while (pending) {
        if (skip_limbs(in, head) != record_end::whole) {
            result.damaged = result.damage_lost = true;
            break;
        }
        ++result.pending_after_last;
        pending = in.next(head);
        if (!pending && in.stray_byte()) result.damaged = result.damage_lost = true;
    }
    in.close();
    return result;
}

void copy_words(word_stream& in, std::uint64_t from_word, word_sink& to)
{
    std::uint16_t word = 0;
    while (in.next(word))
        if (in.words_read() > from_word) to.write_word(word);
    in.close();
}

}  // namespace

alq_leftover survey_alq(const std::string& path, const std::vector<std::uint32_t>& held_terms)
{
    word_stream in(path);
    return survey(in, held_terms);
}

alq_leftover survey_alq_bytes(std::string_view bytes, const std::vector<std::uint32_t>& held_terms)
{
    word_stream in(bytes);
    return survey(in, held_terms);
}

void copy_alq_words(const std::string& path, std::uint64_t from_word, word_sink& to)
{
    word_stream in(path);
    copy_words(in, from_word, to);
}

void copy_alq_words_bytes(std::string_view bytes, std::uint64_t from_word, word_sink& to)
{
    word_stream in(bytes);
    copy_words(in, from_word, to);
}

}  // namespace formats
