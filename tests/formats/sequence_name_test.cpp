// The start value that a sequence's file name stands for.

#include "formats/sequence_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

using namespace formats;

namespace {

// One file name and the digits expected from it. Empty digits also mean that is_sequence_name must
// say no, so each row checks both functions.
struct name_case {
    std::string_view name;
    std::string_view digits;  // empty: no sequence
};

TEST(SequenceName, StartValueDigits)
{
    // Digits come back as written: "0564" keeps its zero, and 30 digits pass although no built-in
    // integer holds them.
    const std::vector<name_case> cases = {
        {"564", "564"},
        {"0564", "0564"},
        {"0", "0"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        // The database's download name, the prefix in any case.
        {"alq_966", "966"},
        {"ALQ_966", "966"},
        {"Alq_0966", "0966"},
        // No sequence: the names whose codes minus 48 once gave garbage.
        {"abc", ""},
        {"x1", ""},
        {"9a", ""},
        {"", ""},
        {"alq_", ""},
        {"alq_9a", ""},
        {"alq966", ""},
        {"alq_alq_966", ""},
        {"+564", ""},
        {" 564", ""},
        {"$234", ""},
        {"564.old", ""},
        {"-5", ""},
    };
    for (const name_case& c : cases) {
        EXPECT_EQ(start_value_digits(c.name), c.digits) << c.name;
        EXPECT_EQ(is_sequence_name(c.name), !c.digits.empty()) << c.name;
    }
}

TEST(SequenceName, StartValueInAnInterval)
{
    // Both bounds belong to the interval, so 564 lies in 564 to 564.
    EXPECT_TRUE(start_value_in("564", 500, 600));
    EXPECT_TRUE(start_value_in("0564", 564, 564));
    EXPECT_TRUE(start_value_in("alq_564", 564, 564));
    EXPECT_FALSE(start_value_in("564", 565, 600));
    // Even the widest interval refuses a name without a start value.
    EXPECT_FALSE(start_value_in("abc", INT32_MIN, INT32_MAX));
    EXPECT_TRUE(start_value_in("2147483647", 0, INT32_MAX));
    // Leading zeros add length but no value, so the number of characters alone cannot decide that
    // a value is too large.
    EXPECT_TRUE(start_value_in("000000000000000000002147483647", 0, INT32_MAX));
    // Beyond every interval of 32-bit bounds, however many digits.
    EXPECT_FALSE(start_value_in("2147483648", INT32_MIN, INT32_MAX));
    // This one is beyond 64 bits too; a conversion that wrapped around could land inside the
    // interval.
    EXPECT_FALSE(start_value_in("99999999999999999999999999999999999999", INT32_MIN, INT32_MAX));
    EXPECT_TRUE(start_value_in("0", -5, 0));
}

TEST(SequenceName, ExtensionAndFilePart)
{
    // The extension is compared without regard to case, and what stands before it is returned
    // unchanged.
    EXPECT_EQ(without_extension("276.alq", ".alq"), "276");
    EXPECT_EQ(without_extension("276.ALQ", ".alq"), "276");
    EXPECT_EQ(without_extension("seqs/276.Elf", ".elf"), "seqs/276");
    EXPECT_EQ(without_extension("276", ".alq"), "276");
    // Just the end of the name counts: an .alq in the middle stays.
    EXPECT_EQ(without_extension("276.alq.elf", ".alq"), "276.alq.elf");
    EXPECT_EQ(without_extension(".alq", ".alq"), "");
    // A name shorter than the extension comes back whole; the comparison must not start before its
    // first character.
    EXPECT_EQ(without_extension("lq", ".alq"), "lq");
    EXPECT_EQ(file_part("seqs/276"), "276");
    EXPECT_EQ(file_part("a/b/alq_7"), "alq_7");
    EXPECT_EQ(file_part("276"), "276");
    // Nothing follows the last slash, so the file part is empty.
    EXPECT_EQ(file_part("seqs/"), "");
    EXPECT_EQ(skipped_name_line("abc"), "Sequence abc skipped: its name is no start value.");
}

}  // namespace
