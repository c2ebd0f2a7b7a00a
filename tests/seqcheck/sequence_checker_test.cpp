// The check of whole files, fed line by line: how sequences end, and each
// kind of fault on its line with its message.

#include "seqcheck/sequence_checker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "seqcheck/report_text.h"
#include "tests/tal/gmp_reference.h"

namespace {

sequence_report check(const std::vector<std::string>& lines)
{
    sequence_checker checker;
    for (const std::string& line : lines)
        checker.check_line(line);
    return checker.finish();
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Sound sequences and how they end.
struct ending_case {
    std::vector<std::string> lines;
    std::size_t terms;
    std::string last_index;
    std::size_t digits;
    sequence_ending ending;
    std::string cycle_value;
};

TEST(SequenceChecker, SoundSequencesAndTheirEndings)
{
    const ending_case cases[] = {
        {{" 0 .     276 = 2^2 * 3 * 23", " 1 .     396 = 2^2 * 3^2 * 11", " 2 .     696 = 2^3 * 3 * 29"},
         3, "2", 3, sequence_ending::open, ""},
        {{" 0 .     10 = 2 * 5", " 1 .     8 = 2^3", " 2 .     7 = 7"}, 3, "2", 1, sequence_ending::one, ""},
        {{" 0 .     1064 = 2^3 * 7 * 19", " 1 .     1336 = 2^3 * 167", " 2 .     1184"},
         3, "2", 4, sequence_ending::cycle, "1184"},
        // Other writers go on to the cycle's term line, or stop just before.
        {{" 0 .     2620 = 2^2 * 5 * 131"}, 1, "0", 4, sequence_ending::cycle, "2620"},
        {{" 0 .     1210 = 2 * 5 * 11^2"}, 1, "0", 4, sequence_ending::cycle, "1184"},
        // A perfect number is its own successor.
        {{" 0 .     28 = 2^2 * 7"}, 1, "0", 2, sequence_ending::cycle, "28"},
        {{" 3 .     1104 = 2^4 * 3 * 23", " 4 .     1872 = "}, 2, "4", 4, sequence_ending::unfinished, ""},
        {{" 0 .     276 = 2^2 * 3 * 23", " 1 .     396"}, 2, "1", 3, sequence_ending::limit, ""},
        {{" 5 .     1 "}, 1, "5", 1, sequence_ending::one, ""},
        // The file of the start value 0 is a single empty line.
        {{""}, 0, "", 0, sequence_ending::empty, ""},
        {{}, 0, "", 0, sequence_ending::empty, ""},
        // Blank lines are skipped wherever they stand; the first index may
        // be any.
        {{"", " 17 .     10 = 2 * 5", "  \t", " 18 .     8 = 2^3", ""}, 2, "18", 1, sequence_ending::open, ""},
        // The closing line after term 65535.
        {{" 65535 .     10 = 2 * 5", " 65536 .     8"}, 2, "65536", 1, sequence_ending::limit, ""},
    };
    for (const ending_case& c : cases) {
        sequence_report r = check(c.lines);
        EXPECT_TRUE(r.problems.empty()) << joined(c.lines) << joined(problem_lines(r));
        EXPECT_EQ(r.terms, c.terms) << joined(c.lines);
        EXPECT_EQ(r.last_index, c.last_index) << joined(c.lines);
        EXPECT_EQ(r.digits, c.digits) << joined(c.lines);
        EXPECT_EQ(r.ending, c.ending) << joined(c.lines);
        EXPECT_EQ(r.cycle_value, c.cycle_value) << joined(c.lines);
    }
}

// Faults, each with every problem the file has, in line order.
struct fault_case {
    std::string what;
    std::vector<std::string> lines;
    std::vector<std::string> problems;  // as problem_lines writes them
};

std::string two_to(int k) { return mpz_class(mpz_class(1) << k).get_str(); }

TEST(SequenceChecker, EachFaultOnItsLineWithItsMessage)
{
    const std::string huge_term = two_to(960);
    const std::string near_top = mpz_class(mpz_class(3) << 958).get_str();
    const fault_case cases[] = {
        {"composite factor, product right",
         {" 0 .     276 = 2^2 * 69", " 1 .     396 = 2^2 * 3^2 * 11"},
         {"  line 1: error: the factor 69 is not prime"}},
        {"term off by one",
         {" 0 .     276 = 2^2 * 3 * 23", " 1 .     397 = 2^2 * 3^2 * 11", " 2 .     696 = 2^3 * 3 * 29"},
         {"  line 2: error: the term does not follow from the previous one, expected 396",
          "  line 2: error: the factors multiply to 396, not to the term"}},
        {"skipped index",
         {" 0 .     276 = 2^2 * 3 * 23", " 2 .     396 = 2^2 * 3^2 * 11"},
         {"  line 2: error: index 2, expected 1"}},
        {"swapped factors",
         {" 0 .     276 = 2^2 * 23 * 3"},
         {"  line 1: warning: the factors are not in ascending order: 3 after 23"}},
        {"lost exponent",
         {" 0 .     276 = 2 * 3 * 23"},
         {"  line 1: error: the factors multiply to 138, not to the term"}},
        {"line of another sequence",
         {" 0 .     276 = 2^2 * 3 * 23", " 1 .     1336 = 2^3 * 167", " 2 .     696 = 2^3 * 3 * 29"},
         {"  line 2: error: the term does not follow from the previous one, expected 396",
          "  line 3: error: the term does not follow from the previous one, expected 1184"}},
        {"repeated factor and exponent 0",
         {" 0 .     12 = 2 * 2 * 3 * 5^0"},
         {"  line 1: warning: the factor 2 is written twice", "  line 1: warning: the exponent 0 on the factor 5"}},
        {"a composite written twice is reported once",
         {" 0 .     441 = 21 * 21"},
         {"  line 1: error: the factor 21 is not prime", "  line 1: warning: the factor 21 is written twice"}},
        {"factors 1 and 0",
         {" 0 .     7 = 1 * 7", " 1 .     1 = 0"},
         {"  line 1: error: the factor 1 is not prime", "  line 2: error: the factors multiply to 0, not to the term",
          "  line 2: error: the factor 0 is not prime"}},
        {"closing line inside",
         {" 0 .     1064 = 2^3 * 7 * 19", " 1 .     1336", " 2 .     1184"},
         {"  line 2: error: a closing line before the last line"}},
        {"unfinished line inside",
         {" 0 .     10 = 2 * 5", " 1 .     8 = ", " 2 .     7 = 7"},
         {"  line 2: error: an unfinished factorization before the last line"}},
        {"index only, and the term 0",
         {" 4 .", " 5 .     0"},
         {"  line 1: error: no term after the index", "  line 2: error: the term 0"}},
        {"indexes too big",
         {" 65536 .     10 = 2 * 5", " 65537 .     8"},
         {"  line 1: error: the index 65536 on a line other than a closing line",
          "  line 2: error: the index 65537 is above 65536"}},
        {"beyond the 60-limb range",
         {" 0 .     " + near_top + " = 2^958 * 3", " 1 .     5 = 5", " 2 .     " + huge_term + " = 2^960",
          " 3 .     6 = 2 * " + huge_term, " 4 .     6 = 2^70000 * 3"},
         {"  line 2: error: the successor of the previous term is beyond the 60-limb range",
          "  line 3: error: a term of 289 digits, beyond the 60-limb range",
          "  line 4: error: a factor of 289 digits, beyond the 60-limb range",
          "  line 5: error: an exponent above 65535"}},
        {"product beyond the 60-limb range",
         {" 0 .     6 = 2^961 * 3"},
         {"  line 1: error: the factors multiply to more than 60 limbs, not to the term"}},
        {"line numbers count blank lines; text without numbers is a warning",
         {"", "Aliquot sequence, downloaded:", " 0 .     276 = 2^2 * 3 * 23", "", " 2 .     396 = 2^2 * 3^2 * 11"},
         {"  line 2: warning: a line without numbers", "  line 5: error: index 2, expected 1"}},
    };
    for (const fault_case& c : cases) {
        sequence_report r = check(c.lines);
        EXPECT_EQ(joined(problem_lines(r)), joined(c.problems)) << c.what << ":\n" << joined(c.lines);
    }
}

TEST(SequenceChecker, LongNumbersInMessagesAreShortened)
{
    // 2^200 + 1 (257 divides it) as a single factor: shown by its ends.
    const std::string n = mpz_class((mpz_class(1) << 200) + 1).get_str();
    sequence_report r = check({" 0 .     " + n + " = " + n});
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].text, "the factor " + n.substr(0, 12) + "..." + n.substr(n.size() - 12) + " (61 digits) is not prime");
}

TEST(SequenceChecker, SixtyLimbTermsAreCheckedInFull)
{
    // A 2^958 * 3 term's successor is beyond the range, but 2^950 * p for a
    // large prime p of a few limbs has a successor within it.
    mpz_class p;
    mpz_nextprime(p.get_mpz_t(), mpz_class(1000003).get_mpz_t());
    mpz_class n = (mpz_class(1) << 930) * p;
    mpz_class sigma = ((mpz_class(1) << 931) - 1) * (p + 1);
    std::string line0 = " 0 .     " + n.get_str() + " = 2^930 * " + p.get_str();
    std::string line1 = " 1 .     " + mpz_class(sigma - n).get_str();
    sequence_report r = check({line0, line1});
    EXPECT_TRUE(r.ok()) << joined(problem_lines(r));
    EXPECT_EQ(r.ending, sequence_ending::limit);
    EXPECT_EQ(r.digits, mpz_class(sigma - n).get_str().size());
    r = check({line0, " 1 .     " + mpz_class(sigma - n + 1).get_str()});
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].text, "the term does not follow from the previous one, expected " +
                                      mpz_class(sigma - n).get_str().substr(0, 12) + "..." +
                                      mpz_class(sigma - n).get_str().substr(mpz_class(sigma - n).get_str().size() - 12) +
                                      " (" + std::to_string(mpz_class(sigma - n).get_str().size()) + " digits)");
}

TEST(ReportText, SummaryLines)
{
    EXPECT_EQ(summary_line("276.elf", check({" 0 .     276 = 2^2 * 3 * 23", " 1 .     396 = 2^2 * 3^2 * 11"})),
              "276.elf: 2 terms, last index 1, 3 digits, open: ok");
    EXPECT_EQ(summary_line("7.elf", check({" 0 .     7 = 7"})), "7.elf: 1 term, last index 0, 1 digit, ends in 1: ok");
    EXPECT_EQ(summary_line("0.elf", check({""})), "0.elf: 0 terms, empty: ok");
    EXPECT_EQ(summary_line("x.elf", check({" 0 .     1064 = 2^3 * 19 * 7", " 1 .     1336 = 2^3 * 167", " 2 .     1184"})),
              "x.elf: 3 terms, last index 2, 4 digits, cycle 1184: ok (1 warning in line 1: the factors are not in "
              "ascending order: 7 after 19)");
    EXPECT_EQ(summary_line("y.elf", check({" 0 .     12 = 3 * 2^2", " 1 .     16 = 2^2 * 2^2"})),
              "y.elf: 2 terms, last index 1, 2 digits, open: ok (2 warnings, the first in line 1: the factors are not "
              "in ascending order: 2 after 3)");
    EXPECT_EQ(summary_line("z.elf", check({" 0 .     276 = 2^2 * 69", " 2 .     396 = 2^2 * 3^2 * 11"})),
              "z.elf: 2 terms, last index 2, 3 digits, open: error in line 1: the factor 69 is not prime (2 errors)");
    EXPECT_EQ(summary_line("w.elf", check({" 0 .     276 = 2^2 * 3 * 23", " 1 .     396 = 2^2 * 3^2 * 11 * 1"})),
              "w.elf: 2 terms, last index 1, 3 digits, open: error in line 2: the factor 1 is not prime");
}

}  // namespace
