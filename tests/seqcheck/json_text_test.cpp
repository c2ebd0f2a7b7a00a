// File names as JSON strings and TSV fields: every line stays one valid
// record whatever bytes a name holds.

#include "seqcheck/json_text.h"
#include "seqcheck/tsv_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace seqcheck;

namespace {

TEST(JsonString, EscapesAndKeepsValidUtf8)
{
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"276.elf", "\"276.elf\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"tab\there\nnl\rcr", "\"tab\\there\\nnl\\rcr\""},
        {std::string("nul\0bell\a\x7f", 10), "\"nul\\u0000bell\\u0007\\u007f\""},
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        // Latin-1, a cut sequence, an overlong form, a surrogate, beyond U+10FFFF.
        {"\xe9", "\"\\u00e9\""},
        {"\xe2\x82", "\"\\u00e2\\u0082\""},
        {"\xc0\xaf", "\"\\u00c0\\u00af\""},
        {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},
        {"\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},
    };
    for (const auto& c : cases) EXPECT_EQ(json_string(c.text), c.json) << c.text;
}

TEST(TsvField, NoFieldSplitsItsLine)
{
    EXPECT_EQ(tsv_field("276.elf"), "276.elf");
    EXPECT_EQ(tsv_field("a\tb\nc\rd\\e"), "a\\tb\\nc\\rd\\\\e");
}

}  // namespace
