/*
 * Runs a table of texts through read_number_parameter, which takes leading blanks, one sign, and
 * decimal digits or hexadecimal ones after "$", and checks both its answer and the number stored.
 */
#include "platform/number_parameter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

using namespace platform;

namespace {

struct reading {
    std::string_view text;
    bool ok;
    // Not compared where ok is false.
    std::int32_t value;
};

// Hexadecimal is taken as a 32-bit pattern: $FFFFFFFF is -1, and $80000000 is INT32_MIN, with or
// without a minus. Nine digits are refused.
constexpr reading readings[] = {
    {"564", true, 564},
    {"0564", true, 564},
    {" 12", true, 12},
    {"   +7", true, 7},
    {"-5", true, -5},
    {"0", true, 0},
    {"-0", true, 0},
    {"2147483647", true, 2147483647},
    {"$FFFFFFFF", true, -1},
    {"$ffffffff", true, -1},
    {"$7FFFFFFF", true, 2147483647},
    {"$80000000", true, INT32_MIN},
    {"-$80000000", true, INT32_MIN},
    {"-$10", true, -16},
    {"+$1A", true, 26},
    {"$0", true, 0},
    {"00000000000000000012", true, 12},
    // Failures.
    {"", false, 0},
    {"   ", false, 0},
    {"+", false, 0},
    {"-", false, 0},
    {"$", false, 0},
    {"12x", false, 0},
    {"x12", false, 0},
    {"12 ", false, 0},
    {"1 2", false, 0},
    {"--5", false, 0},
    {"+-5", false, 0},
    {"- 5", false, 0},
    {"$123456789", false, 0},
    {"$G", false, 0},
    {"$-1", false, 0},
    {"2147483648", false, 0},
    // Its magnitude exceeds 2147483647 before the sign is applied.
    {"-2147483648", false, 0},
    {"99999999999999999999", false, 0},
    {"12.5", false, 0},
    {"0x10", false, 0},
};

TEST(ReadNumberParameter, Table)
{
    for (const reading& r : readings) {
        // No row expects 4711, so a number stored in spite of a failure would show.
        std::int32_t value = 4711;
        const bool ok = read_number_parameter(r.text, value);
        EXPECT_EQ(ok, r.ok) << "text \"" << r.text << "\"";
        EXPECT_EQ(value, r.ok ? r.value : 4711) << "text \"" << r.text << "\" (a failure leaves the value alone)";
    }
}

}  // namespace
