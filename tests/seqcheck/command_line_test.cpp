// seqcheck's command line.

#include "seqcheck/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

command read(std::vector<std::string_view> parameters) { return read_command_line(parameters); }

TEST(CommandLine, FilesOptionsAndTheirEnd)
{
    command c = read({});
    EXPECT_EQ(c.kind, command_kind::check);
    EXPECT_FALSE(c.list_all);
    EXPECT_TRUE(c.files.empty());

    c = read({"276.elf", "-a", "564"});
    EXPECT_EQ(c.kind, command_kind::check);
    EXPECT_TRUE(c.list_all);
    EXPECT_EQ(c.files, (std::vector<std::string>{"276.elf", "564"}));

    // After "--" and for "-" alone every parameter is a file.
    c = read({"--", "-a", "--help", "-"});
    EXPECT_EQ(c.kind, command_kind::check);
    EXPECT_FALSE(c.list_all);
    EXPECT_EQ(c.files, (std::vector<std::string>{"-a", "--help", "-"}));
}

TEST(CommandLine, HelpAndVersionWinOverProblems)
{
    EXPECT_EQ(read({"-x", "-h"}).kind, command_kind::help);
    EXPECT_EQ(read({"a.elf", "--help"}).kind, command_kind::help);
    EXPECT_EQ(read({"--version", "-b"}).kind, command_kind::version);
    EXPECT_EQ(version_line(), "seqcheck 1.0.0");
    command c = read({"a.elf", "-all", "-b"});
    EXPECT_EQ(c.kind, command_kind::wrong_usage);
    EXPECT_EQ(c.problem, "unknown option -all");
}

}  // namespace
