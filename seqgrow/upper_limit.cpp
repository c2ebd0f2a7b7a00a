/*
 * Keeps the one shared limit and sets it either from a fixed default or from decimal texts. The
 * texts are checked first, then stripped of leading zeros, then judged by digit count, and only a
 * product of bounded size is computed. Whatever exceeds the largest limit is replaced by it and
 * still counts as success.
 */
#include "seqgrow/upper_limit.h"

#include <cstddef>

#include "tal/conversions.h"
#include "tal/decimal_digits.h"
#include "tal/primality.h"

using namespace numbers;

namespace seqgrow {

tal upper_limit;

namespace {

// A text of zeros only becomes empty, which the caller reads as the value 0; "0050" becomes "50".
std::string_view without_leading_zeros(std::string_view digits)
{
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

}  // namespace

void set_default_upper_limit() { real_to_tal(default_upper_limit, upper_limit); }

void largest_upper_limit(tal& limit)
{
    const int top = short_tal_capacity + 1;
    for (int i = 1; i < top; ++i) limit.words[i] = 0;
    // A single 1 in the limb just above a short slot's capacity, with zeros below; words[0] holds
    // twice the number of limbs.
    limit.words[top] = 1;
    limit.words[0] = 2 * top;
}

bool set_upper_limit(std::string_view mantissa_text, std::string_view exponent_text)
{
    if (!all_decimal_digits(mantissa_text) || !all_decimal_digits(exponent_text)) return false;
    const std::string_view mantissa_digits = without_leading_zeros(mantissa_text);
    const std::string_view exponent_digits = without_leading_zeros(exponent_text);
    if (mantissa_digits.empty()) {
        tal_set_small(0, upper_limit);
        return true;
    }
    // The product has digits(mantissa) + exponent digits (or one fewer);
    // comparing the counts first keeps the arithmetic within the digits of the
    // largest limit.
    std::size_t exponent = 0;
    // Longer exponents are never converted, so the sum below stays under 1000 and cannot overflow,
    // whatever the length of the text.
    bool too_large = exponent_digits.size() > 3;
    if (!too_large) {
        for (char c : exponent_digits) exponent = exponent * 10 + static_cast<std::size_t>(c - '0');
        too_large = mantissa_digits.size() + exponent > std::size_t{short_tal_max_digits};
    }
    tal largest;
    largest_upper_limit(largest);
    if (too_large) {
        upper_limit = largest;
        return true;
    }
    tal mantissa, exponent_value, power, product;
    string_to_tal(mantissa_digits, mantissa);
    tal_set_small(static_cast<limb>(exponent), exponent_value);
    tal_power(tal_ten, exponent_value, power);
    tal_mul(mantissa, power, product);
    // A product with an allowed digit count can still lie above the largest limit, so the values
    // are compared too.
    upper_limit = tal_compare(product, largest) > 0 ? largest : product;
    return true;
}

}  // namespace seqgrow
