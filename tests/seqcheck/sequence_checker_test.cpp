// The check of whole files, fed line by line: how sequences end, and each
// kind of fault on its line with its message.

#include "seqcheck/sequence_checker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "seqcheck/report_text.h"
#include "tests/tal/gmp_reference.h"

using namespace numbers;
using namespace formats;
using namespace seqcheck;

namespace {

// The tests of this file feed their lines through here. Each call builds its own checker, hands it
// the lines in file order and closes with finish(), so no state passes from one case to the next.
// The report carries counts, ending and first problems; the single problems go to listed when the
// caller gives one.
sequence_report check(const std::vector<std::string>& lines, std::vector<check_problem>* listed = nullptr)
{
    // Stays empty when listed is null. Some callers want only the report of lines that do have
    // problems, so the checker has to work with an empty listing too.
    problem_listing listing;
    // The lambda stores a copy of each problem behind the caller's pointer, which outlives the
    // checker, so the list can still be read after check() has returned.
    if (listed) listing = [listed](const check_problem& p) { listed->push_back(p); };
    sequence_checker checker(listing);
    for (const std::string& line : lines) checker.check_line(line);
    // Only this call tells the checker that no line follows. Whether a closing, unfinished or
    // partly factored line is in its proper place depends on that, so the report is taken from
    // here and not earlier.
    return checker.finish();
}

// Every problem of the lines, as the listing gets them, one to a line:
// "  line L: error: TEXT".
std::vector<std::string> problem_lines(const std::vector<std::string>& lines)
{
    // The report is dropped here; the list filled through the listing is all that counts, in the
    // order in which the problems were delivered.
    std::vector<check_problem> listed;
    check(lines, &listed);
    std::vector<std::string> texts;
    // The two blanks in front match the expected strings of the fault cases. problem_text supplies
    // the rest, from "line" on.
    for (const check_problem& p : listed) texts.push_back("  " + problem_text(p));
    return texts;
}

// Ends each line with a newline, the last one too, so an empty list gives an empty string and one
// missing or extra line changes the result. It serves both for comparing problem lists and for
// printing the input of a failed case.
std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Sound sequences and how they end.
struct ending_case {
    std::vector<std::string> lines;
    // Counts each line that has an index and a value, closing and unfinished ones included: 1064,
    // 1336 and the bare 1184 make 3.
    std::size_t terms;
    // Kept as text, so that a file without terms can have an empty index rather than 0, which is a
    // real index.
    std::string last_index;
    // Decimal digits of the last term, not of the largest: 10, 8, 7 gives 1. Without terms it is
    // 0.
    std::size_t digits;
    sequence_ending ending;
    // Empty unless the ending is a cycle. It need not be a term of the file: 1210 leads to 1184
    // and back, and 1184 is expected although only 1210 is listed. In the pairs used here it is
    // the smaller member.
    std::string cycle_value;
};

// Each case is a correct file, so the terms must follow by sigma(n) - n. For 276 = 2^2 * 3 * 23
// sigma is 7 * 4 * 24 = 672, and 672 - 276 = 396 is the next term. A new case needs the same
// arithmetic, or the check for zero problems fails first.
TEST(SequenceChecker, SoundSequencesAndTheirEndings)
{
    // The last line decides the ending. Full factors leave the sequence open, a '=' with nothing
    // behind it makes it unfinished, and a bare value is the limit. The number itself takes
    // precedence: 7 = 7 leads to 1 and ends in one, and the bare 1184 closes a cycle.
    const ending_case cases[] = {
        {{" 0 .     276 = 2^2 * 3 * 23", " 1 .     396 = 2^2 * 3^2 * 11", " 2 .     696 = 2^3 * 3 * 29"},
         3,
         "2",
         3,
         sequence_ending::open,
         ""},
        {{" 0 .     10 = 2 * 5", " 1 .     8 = 2^3", " 2 .     7 = 7"}, 3, "2", 1, sequence_ending::one, ""},
        {{" 0 .     1064 = 2^3 * 7 * 19", " 1 .     1336 = 2^3 * 167", " 2 .     1184"},
         3,
         "2",
         4,
         sequence_ending::cycle,
         "1184"},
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
        // Warnings count as well, so a sound file must pass without a remark. The streamed text is
        // evaluated only on failure; it then checks the lines a second time to show what was
        // found.
        EXPECT_EQ(r.errors + r.warnings, 0u) << joined(c.lines) << joined(problem_lines(c.lines));
        EXPECT_EQ(r.terms, c.terms) << joined(c.lines);
        EXPECT_EQ(r.last_index, c.last_index) << joined(c.lines);
        EXPECT_EQ(r.digits, c.digits) << joined(c.lines);
        EXPECT_EQ(r.ending, c.ending) << joined(c.lines);
        EXPECT_EQ(r.cycle_value, c.cycle_value) << joined(c.lines);
    }
}

// Faults, each with every problem the file has, in line order.
struct fault_case {
    // Names the case in the failure output and has no part in the check.
    std::string what;
    // Line numbers in the expected problems count from 1 in this list, whatever indexes the lines
    // carry.
    std::vector<std::string> lines;
    std::vector<std::string> problems;  // as problem_lines writes them
};

// The outer mpz_class is needed because a gmpxx shift yields an unevaluated expression, which has
// no get_str.
std::string two_to(int k) { return mpz_class(mpz_class(1) << k).get_str(); }

// Builds a line of n factors whose product stays 2, so that the number of factors is its only
// fault. The index 3 fits its place as the fourth line of the range case.
std::string many_factors(int n)
{
    std::string text = " 3 .     2 = 2";
    // Starts at 1 because the leading 2 is already the first factor.
    for (int i = 1; i < n; ++i) text += " * 1";
    return text;
}

// Each case lists the complete output, so it also pins what must not be reported. After 276 = 2^2
// * 69 the correct 396 draws no complaint, though the factors as written would give 7 * 70 - 276 =
// 214: a line with faulty factors sets no expectation for the next term.
TEST(SequenceChecker, EachFaultOnItsLineWithItsMessage)
{
    // The smallest term that is refused, 2^1024 itself, so the case stands exactly on the edge of
    // the short range.
    const std::string huge_term = two_to(short_tal_bits);
    // Likewise the first value beyond a full tal, 2^2048. It stands on a closing line, which may
    // exceed 2^1024 but not this.
    const std::string huge_value = two_to(tal_capacity * limb_bits);
    // Taken from the string, so the digit count in the expected message cannot drift from the
    // number in the line.
    const std::string huge_digits = std::to_string(huge_term.size());
    // In the case of the foreign line, 1336 is wrong after 276, but its own factors are right. The
    // check therefore goes on from it: sigma is 15 * 168 = 2520, and 2520 - 1336 = 1184 is
    // expected next, not 696. In the range case the indexes still run from 0 to 4, so that no
    // index error mixes with the range errors.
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
         {" 0 .     276 = 2 * 3 * 23", " 1 .     396 = 2^2 * 3^2 * 11"},
         {"  line 1: error: the factors multiply to 138, not to the term"}},
        // Only the last line may list part of its term's factors; before it
        // the product is wrong, reported ahead of the factors' problems.
        {"a partly factored line before the last",
         {" 0 .     276 = 1 * 2^2 * 3", " 1 .     396 = 2^2 * 3^2 * 11"},
         {"  line 1: error: the factors multiply to 12, not to the term",
          "  line 1: error: the factor 1 is not prime"}},
        {"a partly factored last line keeps the factors' problems",
         {" 0 .     276 = 1 * 2^2 * 3"},
         {"  line 1: error: the factor 1 is not prime"}},
        {"a product that does not divide the last term",
         {" 0 .     276 = 2^2 * 3 * 7"},
         {"  line 1: error: the factors multiply to 84, not to the term"}},
        {"a product above the last term",
         {" 0 .     276 = 2^2 * 3 * 23^2"},
         {"  line 1: error: the factors multiply to 6348, not to the term"}},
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
        {"beyond the range below 2^1024",
         {" 0 .     " + huge_term + " = 2^1024", " 1 .     6 = 2 * " + huge_term, " 2 .     6 = 2^70000 * 3",
          many_factors(factor_list_capacity + 1), " 4 .     " + huge_value},
         {"  line 1: error: a term of " + huge_digits + " digits, at or above 2^1024",
          "  line 2: error: a factor of " + huge_digits + " digits, at or above 2^1024",
          "  line 3: error: an exponent above 65535", "  line 4: error: more than 131 factors",
          "  line 5: error: a value of " + std::to_string(huge_value.size()) + " digits, at or above 2^2048"}},
        {"product beyond a full tal",
         {" 0 .     6 = 2^2048 * 3"},
         {"  line 1: error: the factors multiply to 2^2048 or more, not to the term"}},
        {"a hundred thousand digits",
         {" 0 .     " + std::string(100000, '7') + " = 7", " 1 .     6 = 2 * " + std::string(100000, '3'),
          " " + std::string(100000, '9') + " .     6 = 2 * 3"},
         {"  line 1: error: a term of 100000 digits, at or above 2^1024",
          "  line 2: error: a factor of 100000 digits, at or above 2^1024",
          "  line 3: error: the index 999999999999...999999999999 (100000 digits) is above 65536"}},
        {"line numbers count blank lines; text without numbers is a warning",
         {"", "Aliquot sequence, downloaded:", " 0 .     276 = 2^2 * 3 * 23", "", " 2 .     396 = 2^2 * 3^2 * 11"},
         {"  line 2: warning: a line without numbers", "  line 5: error: index 2, expected 1"}},
    };
    for (const fault_case& c : cases) {
        // Comparing the joined texts checks wording, number and order of the problems at once. A
        // surplus problem fails the case just as a missing one does.
        EXPECT_EQ(joined(problem_lines(c.lines)), joined(c.problems)) << c.what << ":\n" << joined(c.lines);
    }
}

// Problems go out as they become final, so memory does not grow with them:
// a closing line is wrong only once a line with numbers follows, and the
// warnings of text lines behind it wait for that, up to a bound.
TEST(SequenceChecker, ProblemsGoOutInLineOrderWithinABound)
{
    const auto lines_with_text = [](std::size_t text_lines) {
        std::vector<std::string> lines = {" 0 .     1064 = 2^3 * 7 * 19", " 1 .     1336"};
        lines.insert(lines.end(), text_lines, "(text)");
        lines.push_back(" 2 .     1184");
        return lines;
    };
    std::vector<check_problem> listed;
    sequence_report r = check(lines_with_text(3), &listed);
    ASSERT_EQ(listed.size(), 4u);
    // The error comes first although it became certain only after the three warnings had been
    // found; listing problems as they are found would put it last.
    EXPECT_EQ(problem_text(listed[0]), "line 2: error: a closing line before the last line");
    EXPECT_EQ(problem_text(listed[3]), "line 5: warning: a line without numbers");
    EXPECT_EQ(r.errors, 1u);
    EXPECT_EQ(r.warnings, 3u);

    // Beyond the bound the held warnings go out first; the error still
    // counts as the first one.
    listed.clear();
    r = check(lines_with_text(held_problem_limit + 10), &listed);
    // The warnings of held_problem_limit + 10 text lines and the one error. None may be lost when
    // the bound is passed.
    ASSERT_EQ(listed.size(), held_problem_limit + 11);
    // Exactly held_problem_limit entries stand ahead of the error and ten behind it. This position
    // depends on how the held warnings are let go, so a change there shows up here.
    EXPECT_EQ(listed[held_problem_limit].level, severity::error);
    EXPECT_EQ(listed[held_problem_limit].line, 2u);
    // The report keeps the first error and the first warning apart, each by its own line, so the
    // late delivery of the error changes neither.
    EXPECT_EQ(r.first_error.line, 2u);
    EXPECT_EQ(r.first_warning.line, 3u);
    // The two lines in front, held_problem_limit + 10 of text and the final term line; lines
    // without numbers count too.
    EXPECT_EQ(r.lines, held_problem_limit + 13);
}

// A number in a message is cut to its first and last 12 digits with its length behind, which keeps
// the message short however long the input is.
TEST(SequenceChecker, LongNumbersInMessagesAreShortened)
{
    // 2^200 + 1 (257 divides it) as a single factor: shown by its ends.
    const std::string n = mpz_class((mpz_class(1) << 200) + 1).get_str();
    std::vector<check_problem> listed;
    // With n as both the term and its only factor the product is right, so the primality of the
    // factor is the one thing left to report.
    sequence_report r = check({" 0 .     " + n + " = " + n}, &listed);
    ASSERT_EQ(listed.size(), 1u);
    // The copy kept in the report must be the shortened text too, since the summary line is built
    // from the report.
    EXPECT_EQ(r.first_error.text, listed[0].text);
    EXPECT_EQ(listed[0].text,
              "the factor " + n.substr(0, 12) + "..." + n.substr(n.size() - 12) + " (61 digits) is not prime");
}

// Rebuilds the shortened form of a number independently of the checker, for expected messages. The
// callers pass numbers of more than 300 digits, so the whole form up to 40 digits is not exercised
// through it.
std::string shown(const mpz_class& z)
{
    const std::string s = z.get_str();
    if (s.size() <= 40) return s;
    return s.substr(0, 12) + "..." + s.substr(s.size() - 12) + " (" + std::to_string(s.size()) + " digits)";
}

TEST(SequenceChecker, TermsNearTwoToThe1024AreCheckedInFull)
{
    // 2^1000 p for a prime p of a few limbs, and 3 * 2^1022, the largest of
    // its form below 2^1024, whose successor 5 * 2^1022 - 4 lies beyond a
    // short slot: a closing line may carry it, a term line may not.
    mpz_class p;
    // mpz_nextprime gives a prime strictly above its argument, so p is not 1000003 itself.
    mpz_nextprime(p.get_mpz_t(), mpz_class(1000003).get_mpz_t());
    const mpz_class n = (mpz_class(1) << 1000) * p;
    // sigma(2^1000 p) = (2^1001 - 1)(p + 1), less n. GMP computes it without the checker's own
    // arithmetic.
    const mpz_class next = ((mpz_class(1) << 1001) - 1) * (p + 1) - n;
    const std::string line0 = " 0 .     " + n.get_str() + " = 2^1000 * " + p.get_str();
    // As a closing line the successor needs no factorization, so the test isolates the comparison
    // of the long value.
    sequence_report r = check({line0, " 1 .     " + next.get_str()});
    EXPECT_TRUE(r.ok()) << r.first_error.text;
    EXPECT_EQ(r.ending, sequence_ending::limit);
    EXPECT_EQ(r.digits, next.get_str().size());
    // One unit too many, in the lowest digits of a number of over 300, must still be noticed: the
    // comparison has to cover the whole length and not just size or leading digits.
    EXPECT_EQ(joined(problem_lines({line0, " 1 .     " + mpz_class(next + 1).get_str()})),
              "  line 2: error: the term does not follow from the previous one, expected " + shown(next) + "\n");

    const mpz_class top = mpz_class(3) << 1022;
    // sigma(3 * 2^1022) = 4 (2^1023 - 1) = 2^1025 - 4, and taking away 3 * 2^1022 leaves 5 *
    // 2^1022 - 4. That is about 1.25 times 2^1024.
    const mpz_class top_next = (mpz_class(5) << 1022) - 4;
    const std::string top_line = " 0 .     " + top.get_str() + " = 2^1022 * 3";
    // Accepted although the value lies above 2^1024, because only a line with factors has to keep
    // to the short range.
    r = check({top_line, " 1 .     " + top_next.get_str()});
    EXPECT_TRUE(r.ok()) << r.first_error.text;
    EXPECT_EQ(r.ending, sequence_ending::limit);
    EXPECT_EQ(r.digits, top_next.get_str().size());
    EXPECT_EQ(joined(problem_lines({top_line, " 1 .     " + mpz_class(top_next + 1).get_str()})),
              "  line 2: error: the term does not follow from the previous one, expected " + shown(top_next) + "\n");
    // The value is the right successor and the division by 4 is exact, so term and product both
    // agree. The range of the term is the only problem expected; nothing is said about the
    // factors.
    EXPECT_EQ(joined(problem_lines(
                  {top_line, " 1 .     " + top_next.get_str() + " = 2^2 * " + mpz_class(top_next / 4).get_str()})),
              "  line 2: error: a term of " + std::to_string(top_next.get_str().size()) +
                  " digits, at or above 2^1024\n");
}

// The last line of a download lists the factors known so far: the file is
// open, its last term partly factored, and the cofactor is described.
TEST(SequenceChecker, PartlyFactoredLastLine)
{
    struct partial_case {
        std::vector<std::string> lines;
        // Digits of the term divided by the product of the listed factors: 396 / 36 = 11 gives 2.
        std::size_t cofactor_digits;
        // The verdict on that quotient, where a prime beyond the proved range counts only as
        // probable.
        primality cofactor;
    };
    // 2^2 * 3^2 * 11 = 396; 2^128 + 1 = 59649589127497217 * 5704689200685129054721.
    const std::string fermat_7 = mpz_class((mpz_class(1) << 128) + 1).get_str();
    // Prime, but above the range in which primality is proved, hence the expected probable_prime.
    const std::string big_prime = "170141183460469231731687303715884105727";  // 2^127 - 1
    // The first two cases share the term 396 and differ in what is left: 396 / 36 = 11 is prime,
    // 396 / 4 = 99 is not. Both cofactors have two digits, so only the verdict tells them apart.
    const partial_case cases[] = {
        {{" 0 .     276 = 2^2 * 3 * 23", " 1 .     396 = 2^2 * 3^2"}, 2, primality::proved_prime},
        {{" 0 .     276 = 2^2 * 3 * 23", " 1 .     396 = 2^2"}, 2, primality::composite},
        {{" 7 .     " + mpz_class(mpz_class(fermat_7) * 6).get_str() + " = 2 * 3"},
         fermat_7.size(),
         primality::composite},
        {{" 7 .     " + mpz_class(mpz_class(big_prime) * 10).get_str() + " = 2 * 5"},
         big_prime.size(),
         primality::probable_prime},
        // Blank lines and text after it leave it the last line.
        {{" 0 .     276 = 2^2 * 3", "", "(unfinished)"}, 2, primality::proved_prime},
    };
    for (const partial_case& c : cases) {
        sequence_report r = check(c.lines);
        // Counts errors only, unlike the test of the sound sequences: the case with "(unfinished)"
        // behind the last term has a warning for its line of text.
        EXPECT_EQ(r.count(severity::error), 0u) << joined(c.lines) << r.first_error.text;
        EXPECT_EQ(r.ending, sequence_ending::open) << joined(c.lines);
        EXPECT_TRUE(r.partial.present) << joined(c.lines);
        EXPECT_EQ(r.partial.cofactor_digits, c.cofactor_digits) << joined(c.lines);
        EXPECT_EQ(r.partial.cofactor, c.cofactor) << joined(c.lines);
    }
    // A complete last line, or one not factored at all, is no partial one.
    for (const std::vector<std::string>& lines :
         {std::vector<std::string>{" 0 .     276 = 2^2 * 3 * 23"}, std::vector<std::string>{" 0 .     276 = "},
          std::vector<std::string>{" 0 .     276"}}) {
        // Either nothing is left over or no factor is known yet. In the second case the cofactor
        // would be the whole term, which the endings unfinished and limit already express.
        EXPECT_FALSE(check(lines).partial.present) << joined(lines);
    }
}

// The summary is built from a real check, so its wording and the report's fields are tested
// together. An error takes the place of "ok", while warnings leave the "ok" and follow it in
// brackets.
TEST(ReportText, SummaryLines)
{
    EXPECT_EQ(summary_line("276.elf", check({" 0 .     276 = 2^2 * 3 * 23", " 1 .     396 = 2^2 * 3^2 * 11"})),
              "276.elf: 2 terms, last index 1, 3 digits, open: ok");
    // One term and one digit take the singular.
    EXPECT_EQ(summary_line("7.elf", check({" 0 .     7 = 7"})), "7.elf: 1 term, last index 0, 1 digit, ends in 1: ok");
    // Without a term there is neither a last index nor a digit count to show, so both parts are
    // left out.
    EXPECT_EQ(summary_line("0.elf", check({""})), "0.elf: 0 terms, empty: ok");
    EXPECT_EQ(
        summary_line("x.elf", check({" 0 .     1064 = 2^3 * 19 * 7", " 1 .     1336 = 2^3 * 167", " 2 .     1184"})),
        "x.elf: 3 terms, last index 2, 4 digits, cycle 1184: ok (1 warning in line 1: the factors are not in "
        "ascending order: 7 after 19)");
    EXPECT_EQ(summary_line("y.elf", check({" 0 .     12 = 3 * 2^2", " 1 .     16 = 2^2 * 2^2"})),
              "y.elf: 2 terms, last index 1, 2 digits, open: ok (2 warnings, the first in line 1: the factors are not "
              "in ascending order: 2 after 3)");
    // The composite 69 and the skipped index make two errors, so the total follows the first one
    // in brackets.
    EXPECT_EQ(summary_line("z.elf", check({" 0 .     276 = 2^2 * 69", " 2 .     396 = 2^2 * 3^2 * 11"})),
              "z.elf: 2 terms, last index 2, 3 digits, open: error in line 1: the factor 69 is not prime (2 errors)");
    // A single error stands without a total.
    EXPECT_EQ(summary_line("w.elf", check({" 0 .     276 = 2^2 * 3 * 23", " 1 .     396 = 2^2 * 3^2 * 11 * 1"})),
              "w.elf: 2 terms, last index 1, 3 digits, open: error in line 2: the factor 1 is not prime");
    EXPECT_EQ(summary_line("d.elf", check({" 0 .     276 = 2^2 * 3 * 23", " 1 .     396 = 2^2 * 3^2"})),
              "d.elf: 2 terms, last index 1, 3 digits, open (last term partly factored, prime cofactor of 2 digits): "
              "ok");
    // 2040 / 40 = 51 = 3 * 17, a composite cofactor.
    EXPECT_EQ(summary_line("e.elf", check({" 0 .     2040 = 2^3 * 5"})),
              "e.elf: 1 term, last index 0, 4 digits, open (last term partly factored, composite cofactor of 2 "
              "digits): ok");
    // 1000030 / 10 = 100003 is prime and has 6 digits, one fewer than the term's 7, so mixing up
    // the two counts would show.
    EXPECT_EQ(summary_line("f.elf", check({" 0 .     1000030 = 2 * 5"})),
              "f.elf: 1 term, last index 0, 7 digits, open (last term partly factored, prime cofactor of 6 digits): "
              "ok");
}

}  // namespace
