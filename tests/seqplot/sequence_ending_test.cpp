/*
 * Checks how the end of a sequence is recognised and put into words. The ending is read either
 * from the last line of an .elf file or from the last points of a log series, and both ways give a
 * value that ending_text turns into text, empty when no ending is known. The path of the .elf file
 * is derived from that of the log.
 */
#include "seqplot/sequence_ending.h"

#include <gtest/gtest.h>

using namespace seqplot;

namespace {

TEST(ending_from_elf_line, reads_each_ending_of_seqgrow)
{
    struct ending_case {
        std::string_view line;
        std::string text;
    };
    // A prime has 1 as its only proper divisor, so a prime at index 176 puts the term 1 at index
    // 177. At index 65535 the bound takes precedence, even for the prime 7.
    const ending_case cases[] = {
        {" 176 .   59 = 59", "ends in 1 at index 177"},
        {" 176 .   59 = 59\r", "ends in 1 at index 177"},
        {" 57 .    1184", "cycle 1184 at index 57"},
        {" 1 .     8128", "cycle 8128 at index 1"},
        {" 490 .   68893853306173297621469928518881877592349868679648 = ", "open at index 490"},
        {" 26 .    1026060", "limit at index 26"},
        {" 65535 . 6 = 2 * 3", "index bound 65535"},
        {" 65535 . 7 = 7", "index bound 65535"},
        // Not an ending of seqgrow's: a composite's line (an .elf cut short
        // elsewhere), no index field, a damaged line.
        {" 12 .    276 = 2^2 * 3 * 23", ""},
        {"276 = 2^2 * 3 * 23", ""},
        {" x .     7 = 7", ""},
        {" 3 .     12a", ""},
        {"", ""},
    };
    for (const ending_case& c : cases) EXPECT_EQ(ending_text(ending_from_elf_line(c.line)), c.text) << c.line;
}

TEST(ending_from_log, tells_the_term_1_and_the_index_bound)
{
    // The values are base-ten logarithms, so a final 0 stands for the term 1; here the terms are
    // 10, 8, 7 and 1.
    EXPECT_EQ(ending_text(ending_from_log({"10", {{0, 1.0}, {1, 0.903}, {2, 0.8451}, {3, 0}}})),
              "ends in 1 at index 3");
    EXPECT_EQ(ending_text(ending_from_log({"6", {{65535, 0.7782}, {65536, 0.7782}}})), "index bound 65535");
    EXPECT_EQ(ending_text(ending_from_log({"276", {{0, 2.4409}, {1, 2.5977}}})), "");
    EXPECT_EQ(ending_text(ending_from_log({"1", {{0, 0}}})), "");  // a single term
}

TEST(elf_path_beside, replaces_a_final_log_extension)
{
    // The extension is matched without regard to case and replaced by a lower-case one. A name
    // that consists of the extension alone has no stem and gives no path.
    EXPECT_EQ(elf_path_beside("276.log"), "276.elf");
    EXPECT_EQ(elf_path_beside("seqs/276.LOG"), "seqs/276.elf");
    EXPECT_EQ(elf_path_beside("276.txt"), std::nullopt);
    EXPECT_EQ(elf_path_beside(".log"), std::nullopt);
    EXPECT_EQ(elf_path_beside("dir/.log"), std::nullopt);
}

}  // namespace
