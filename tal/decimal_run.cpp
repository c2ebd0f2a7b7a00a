/*
 * Reads a digit run of any length, eight characters at a time, into a 128-bit value. Leading zeros
 * are skipped first, so they do not count toward the digit limit. A longer run is still scanned to
 * its end, without a usable value.
 */
#include "tal/decimal_run.h"

namespace numbers {

namespace decimal_chars {

namespace {

constexpr std::uint64_t chunk_base = 100'000'000;  // 10^8: one word of digits
constexpr std::uint64_t powers_of_ten[chunk_chars] = {
    1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000,
};

// Reads the run of significant digits from `first` on into run's value;
// returns the position behind it.
const char* read_value(const char* first, const char* begin, const char* end, decimal_run& run)
{
    const char* p = first;
    decimal_wide value = 0;
    for (;;) {
        // Positions from end on load as NUL, so the loop stops there at the latest.
        const chunk x = load(p, begin, end);
        const chunk others = ~digit_bits(x) & top_bits;
        if (others == 0) {
            // The full chunk after 32 digits makes 40 and may wrap value, but fits_wide then comes
            // out false.
            if (static_cast<std::size_t>(p - first) < decimal_wide_digits)
                value = value * chunk_base + digits_value(x, chunk_chars);
            p += chunk_chars;
            continue;
        }
        const int count = bytes_before(others);
        // For 12345678901 the second pass has count 3: 12345678 * 1000 + 901.
        if (count > 0 && static_cast<std::size_t>(p - first) < decimal_wide_digits)
            value = value * powers_of_ten[count] + digits_value(x, count);
        p += count;
        break;
    }
    run.fits_wide = static_cast<std::size_t>(p - first) <= decimal_wide_digits;
    run.value = value;
    return p;
}

}  // namespace

const char* read_run_at(const char* start, const char* begin, const char* end, decimal_run& run)
{
    const char* first = start;
    while (*first == '0' && first + 1 < end && first[1] >= '0' && first[1] <= '9') ++first;
    const char* const stop = read_value(first, begin, end, run);
    run.digits = std::string_view(start, static_cast<std::size_t>(stop - start));
    run.significant = std::string_view(first, static_cast<std::size_t>(stop - first));
    return stop;
}

}  // namespace decimal_chars

}  // namespace numbers
