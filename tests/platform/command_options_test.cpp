// Reading a command line: options first, then the parameters.

#include "platform/command_options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace platform;

namespace {

// The ids that read_command_options gives back for the options found. help is 0, so 0 is an
// ordinary id and cannot stand for "none".
enum : int { help, quiet, append, jobs, format };

// The last field says that the option takes a value; where it is left out it is false. append has
// an empty long spelling and format the letter '\0', so each can be given in one way only.
constexpr option_spec known[] = {
    {help, 'h', "help"},       {quiet, 'q', "quiet"},          {append, 'a', ""},
    {jobs, 'j', "jobs", true}, {format, '\0', "format", true},
};

// One command line and all that reading it should give. options and values run in parallel: an
// option without a value has an empty string at its place.
struct line_case {
    std::vector<std::string_view> arguments;
    std::vector<int> options;         // the ids given, in order
    std::vector<std::string> values;  // their values, in order
    std::vector<std::string> parameters;
    std::string problem;
};

TEST(CommandOptions, ReadsTheLine)
{
    // In "-qj8" the letter q takes no value, so reading goes on to j, which takes the rest of the
    // word, "8". In "-j" "5" nothing is left in the word and the next one is used. With "--format"
    // "-q" the next word is taken as it is, so quiet is not given.
    const std::vector<line_case> cases = {
        {{}, {}, {}, {}, ""},
        {{"-q", "564"}, {quiet}, {""}, {"564"}, ""},
        {{"--quiet", "-a", "1000", "2000"}, {quiet, append}, {"", ""}, {"1000", "2000"}, ""},
        // Several letters in one word; a value joined or in the next word.
        {{"-qa", "-j4", "-j", "5", "x"}, {quiet, append, jobs, jobs}, {"", "", "4", "5"}, {"x"}, ""},
        {{"-qj8"}, {quiet, jobs}, {"", "8"}, {}, ""},
        {{"--jobs=3", "--format", "tsv", "--format="}, {jobs, format, format}, {"3", "tsv", ""}, {}, ""},
        // A value may look like an option.
        {{"--format", "-q"}, {format}, {"-q"}, {}, ""},
        // Negative bounds, "-" alone and "?" are parameters.
        {{"-5", "10"}, {}, {}, {"-5", "10"}, ""},
        {{"-q", "-$A", "$FF"}, {quiet}, {""}, {"-$A", "$FF"}, ""},
        {{"-"}, {}, {}, {"-"}, ""},
        {{"-q", "?"}, {quiet}, {""}, {"?"}, ""},
        // "--" ends the options; the first parameter does too.
        {{"--", "-q", "--"}, {}, {}, {"-q", "--"}, ""},
        {{"10", "-q", "--help"}, {}, {}, {"10", "-q", "--help"}, ""},
        // Problems: the first is kept, the reading goes on behind it.
        {{"--hepl", "-h"}, {help}, {""}, {}, "unknown option --hepl"},
        {{"-x", "--y", "7"}, {}, {}, {"7"}, "unknown option -x"},
        {{"-qz"}, {quiet}, {""}, {}, "unknown option -z in -qz"},
        {{"--Quiet"}, {}, {}, {}, "unknown option --Quiet"},
        {{"--quiet=yes"}, {}, {}, {}, "option --quiet takes no value"},
        {{"--append"}, {}, {}, {}, "unknown option --append"},  // no long spelling
        {{"-j"}, {}, {}, {}, "option -j needs a value"},
        {{"--jobs"}, {}, {}, {}, "option --jobs needs a value"},
    };
    for (const line_case& c : cases) {
        const command_options got = read_command_options(c.arguments, known);
        std::vector<int> ids;
        std::vector<std::string> values;
        // The options found are split into two lists to compare them with the table, order and
        // repetitions included.
        for (const given_option& o : got.options) {
            ids.push_back(o.id);
            values.push_back(o.value);
        }
        std::string line;
        // The words are joined again so that a failure shows which command line it was.
        for (std::string_view a : c.arguments) line += std::string(a) + ' ';
        EXPECT_EQ(ids, c.options) << line;
        EXPECT_EQ(values, c.values) << line;
        EXPECT_EQ(got.parameters, c.parameters) << line;
        EXPECT_EQ(got.problem, c.problem) << line;
    }
}

TEST(CommandOptions, GivenAndTheLastValue)
{
    const std::vector<std::string_view> arguments = {"-j2", "-q", "--jobs", "6"};
    const command_options got = read_command_options(arguments, known);
    EXPECT_TRUE(got.given(quiet));
    EXPECT_FALSE(got.given(help));
    ASSERT_NE(got.value(jobs), nullptr);
    // -j and --jobs have the same id, so both count as one option given twice, and the later 6
    // wins over the 2.
    EXPECT_EQ(*got.value(jobs), "6");
    // Null means that the option was not given. An empty value is something else: "--format="
    // counts as given.
    EXPECT_EQ(got.value(format), nullptr);
}

TEST(CommandOptions, MainArguments)
{
    // Arrays, since main's arguments are pointers to writable characters, which string literals do
    // not convert to.
    char program[] = "seqgrow", q[] = "-q", n[] = "276";
    char* argv[] = {program, q, n, nullptr};
    // The count of 3 includes the program's name, which must not turn up among the parameters.
    const command_options got = read_command_options(3, argv, known);
    EXPECT_TRUE(got.given(quiet));
    EXPECT_EQ(got.parameters, std::vector<std::string>{"276"});
    // With a count of 0 there is not even a program name to skip; the reading must not go on with
    // a count of -1.
    EXPECT_TRUE(read_command_options(0, argv, known).parameters.empty());
}

TEST(CommandOptions, ExitCodeTableFitsTheScreen)
{
    constexpr std::size_t screen_width = 80;
    ASSERT_FALSE(exit_code_lines().empty());
    EXPECT_EQ(exit_code_lines().front(), "Exit codes:");
    // A line may have at most 79 characters, as one that fills the last column can make a terminal
    // wrap.
    for (std::string_view line : exit_code_lines()) EXPECT_LT(line.size(), screen_width) << line;
}

}  // namespace
