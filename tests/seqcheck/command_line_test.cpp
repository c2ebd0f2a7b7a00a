// seqcheck's command line.

#include "seqcheck/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace platform;
using namespace numbers;
using namespace seqcheck;

namespace {

// Takes the vector by value so that the tests can pass a braced list. The list starts with the
// first real parameter, not the program's name.
command read(std::vector<std::string_view> parameters) { return read_command_line(parameters); }

TEST(CommandLine, FilesOptionsAndTheirEnd)
{
    // No parameters at all is a valid check with an empty file list, not wrong usage.
    command c = read({});
    EXPECT_EQ(c.kind, command_kind::check);
    EXPECT_FALSE(c.list_all);
    EXPECT_FALSE(c.quiet);
    EXPECT_TRUE(c.files.empty());

    c = read({"-a", "-q", "276.elf", "564"});
    EXPECT_EQ(c.kind, command_kind::check);
    EXPECT_TRUE(c.list_all);
    EXPECT_TRUE(c.quiet);
    EXPECT_EQ(c.files, (std::vector<std::string>{"276.elf", "564"}));

    // The options come first: behind the first file every word is a file.
    c = read({"276.elf", "-a", "564"});
    EXPECT_EQ(c.kind, command_kind::check);
    EXPECT_FALSE(c.list_all);
    EXPECT_EQ(c.files, (std::vector<std::string>{"276.elf", "-a", "564"}));

    // After "--" and for "-" alone every parameter is a file.
    c = read({"--", "-a", "--help", "-"});
    EXPECT_EQ(c.kind, command_kind::check);
    EXPECT_FALSE(c.list_all);
    // The "--" itself is dropped from the list, and "--help" behind it no longer asks for help.
    EXPECT_EQ(c.files, (std::vector<std::string>{"-a", "--help", "-"}));
}

TEST(CommandLine, HelpAndVersionWinOverProblems)
{
    // The unknown -x comes before -h here, and -b comes after --version below, so the order does
    // not matter.
    EXPECT_EQ(read({"-x", "-h"}).kind, command_kind::help);
    EXPECT_EQ(read({"-a", "--help", "a.elf"}).kind, command_kind::help);
    EXPECT_EQ(read({"--version", "-b"}).kind, command_kind::version);
    EXPECT_EQ(version_line(), "seqcheck 1.0.0");
    command c = read({"-all", "-b", "a.elf"});
    EXPECT_EQ(c.kind, command_kind::wrong_usage);
    // Letters behind one dash are read one by one: -a is accepted, then the first l is refused.
    // Only this first problem is reported, not the later -b.
    EXPECT_EQ(c.problem, "unknown option -l in -all");
    // -a has no long spelling in seqcheck.
    EXPECT_EQ(read({"--all"}).problem, "unknown option --all");
}

TEST(CommandLine, RecordFormats)
{
    EXPECT_EQ(read({"--format=json", "a.elf"}).format, verdict_format::json);
    EXPECT_EQ(read({"--format", "tsv"}).format, verdict_format::tsv);
    // Without the option the format stays empty, which tells "not asked for" apart from both tsv
    // and json.
    EXPECT_FALSE(read({"a.elf"}).format.has_value());
    // An empty value is refused like an unknown one and quoted as ''. In the last row each option
    // is valid alone, and only the pair is wrong.
    const struct {
        std::vector<std::string_view> parameters;
        std::string problem;
    } wrong[] = {
        {{"--format=xml"}, "unknown format 'xml' for --format (tsv or json)"},
        {{"--format="}, "unknown format '' for --format (tsv or json)"},
        {{"-a", "--format=json"}, "-a lists the problems as lines of text and cannot go with --format"},
    };
    for (const auto& w : wrong) {
        command c = read(w.parameters);
        EXPECT_EQ(c.kind, command_kind::wrong_usage) << w.problem;
        EXPECT_EQ(c.problem, w.problem);
    }
}

}  // namespace
