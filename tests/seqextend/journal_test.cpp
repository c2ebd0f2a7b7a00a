// Reading a journal back: complete lines only, anything malformed skipped.

#include "seqextend/journal.h"

#include <gtest/gtest.h>

using namespace seqextend;

namespace {

TEST(Journal, CompleteLinesOnly)
{
    const journal_entries e = read_journal_text("7 1009\n7 65537\n8 12x\n9 3\n\n10 77\n 11 5\n4294967296 3\n12 99");
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e.at(7), (std::vector<mpz_class>{1009, 65537}));
    EXPECT_EQ(e.at(9), (std::vector<mpz_class>{3}));
    EXPECT_EQ(e.at(10), (std::vector<mpz_class>{77}));
    EXPECT_FALSE(e.count(12));  // unended: cut short by a crash
}

}  // namespace
