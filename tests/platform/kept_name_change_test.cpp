// Kept name changes as bytes between a job and its run: read back as they
// were written, and bytes that are not such a list refused.

#include "platform/kept_name_change.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

using kind = kept_name_change::kind;

bool same(const std::vector<kept_name_change>& a, const std::vector<kept_name_change>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].what != b[i].what || a[i].from != b[i].from || a[i].to != b[i].to || a[i].sole_copy != b[i].sole_copy)
            return false;
    return true;
}

TEST(KeptNameChange, ReadsBackWhatWasWritten)
{
    const std::vector<std::vector<kept_name_change>> lists = {
        {},
        {{kind::replacement, "276.elf.tmpAAAAAA", "276.elf", false}},
        {{kind::backup, "100.elf", "100.elf.bak", false},
         {kind::replacement, "seqs/100.elf.tmpQ", "seqs/100.elf", true},
         {kind::replacement, "", std::string("name with\0zero and KDW bytes", 28), false},
         {kind::replacement, std::string(70000, 'x'), "long", true}},
    };
    for (const auto& list : lists) {
        const auto back = decode_name_changes(encode_name_changes(list));
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(same(*back, list)) << list.size();
    }
}

TEST(KeptNameChange, RefusesBytesThatAreNoList)
{
    const kept_name_change first{kind::backup, "a", "a.bak", false};
    const std::string good = encode_name_changes({first, {kind::replacement, "t", "a", false}});
    const std::size_t first_length = encode_name_changes({first}).size();
    // A piece cut inside a change is refused; one cut after the first is
    // the first alone.
    for (std::size_t n = 1; n < good.size(); ++n)
        EXPECT_EQ(decode_name_changes(good.substr(0, n)).has_value(), n == first_length) << n;
    std::string wrong_kind = good, wrong_contents = good;
    wrong_kind[0] = 'X';
    wrong_contents[1] = 'X';
    EXPECT_FALSE(decode_name_changes(wrong_kind).has_value());
    EXPECT_FALSE(decode_name_changes(wrong_contents).has_value());
}

}  // namespace
