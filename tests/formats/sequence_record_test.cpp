/*
 * Checks how a sequence record is written as one line of text, as tab-separated fields or as a
 * JSON object, and which format names are accepted. The tests start from one sample record and
 * change single fields to reach the special cases.
 */
#include "formats/sequence_record.h"

#include <gtest/gtest.h>

using namespace formats;

namespace {

sequence_record cycle_record()
{
    sequence_record r;
    r.start = "1064";
    r.last_index = 2;
    r.largest_index = 1;
    r.largest_digits = 4;
    r.last_term = "1184";
    r.ending = "cycle";
    r.cycle_length = 2;
    r.stop_index = 2;
    return r;
}

TEST(RecordFormat, ReadsOnlyTheTwoNames)
{
    EXPECT_EQ(read_record_format("tsv"), record_format::tsv);
    EXPECT_EQ(read_record_format("json"), record_format::json);
    // The match is exact: other case, a trailing blank or a longer word is refused.
    for (const char* other : {"", "TSV", "csv", "json ", "jsonl"}) EXPECT_FALSE(read_record_format(other)) << other;
}

TEST(RecordFormat, TsvFieldsFollowTheHeader)
{
    EXPECT_EQ(tsv_header(),
              "start\tlast_index\tdigits\tlargest_index\tlargest_digits\tlast_term\tending\tcycle_length\tstop_index");
    // The fields stand in the order of the header, so a new column has to go into both at the same
    // place.
    EXPECT_EQ(record_line(record_format::tsv, cycle_record()), "1064\t2\t4\t1\t4\t1184\tcycle\t2\t2");
    sequence_record one = cycle_record();
    one.ending = "one";
    one.cycle_length = 0;
    // A cycle length of 0 leaves its field empty, but both tabs stay, so stop_index keeps its
    // column.
    EXPECT_EQ(record_line(record_format::tsv, one), "1064\t2\t4\t1\t4\t1184\tone\t\t2");
}

TEST(RecordFormat, JsonLine)
{
    // The last term is quoted while the start is a bare number; as a string, a long term is not
    // rounded by readers that hold numbers as doubles.
    EXPECT_EQ(record_line(record_format::json, cycle_record()),
              "{\"start\": 1064, \"last_index\": 2, \"digits\": 4, \"largest_index\": 1, \"largest_digits\": 4, "
              "\"last_term\": \"1184\", \"ending\": \"cycle\", \"cycle_length\": 2, \"stop_index\": 2}");
    sequence_record r = cycle_record();
    r.cycle_length = 0;
    // In JSON the same 0 becomes null, and the key stays.
    EXPECT_NE(record_line(record_format::json, r).find("\"cycle_length\": null,"), std::string::npos);
}

}  // namespace
