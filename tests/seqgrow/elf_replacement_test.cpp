// Replacing an .elf: an old file whose factorizations go further is kept
// under a backup name; otherwise, or when this run wrote it, it is replaced.

#include "seqgrow/elf_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/name_gate.h"
#include "platform/text_file.h"
#include "tests/platform/job_of_a_run.h"
#include "tests/platform/scratch_directory.h"

using namespace platform;
using namespace seqgrow;

namespace {

const std::string up_to_2 = " 0 .     10 = 2 * 5\r\n 1 .     8 = 2^3\r\n 2 .     7 = 7\r\n";
const std::string closing_only = " 0 .     1184\r\n";

struct replacement_case {
    const char* what;
    std::optional<std::string> old_elf;  // none: no old file
    bool written_this_run;
    std::optional<std::uint32_t> new_last;
    bool backup;
    std::string new_text = "new";
    // The old file has a factorization, so that it stays while the new text
    // is written.
    bool old_kept_while_writing = false;
};

class ElfReplacement : public testing::Test {
protected:
    // Writes "new" as the expansion would and returns the screen.
    std::string replace(const replacement_case& c, written_elf_files& written)
    {
        testing::internal::CaptureStdout();
        elf_replacement place(target(), written, false);
        text_writer& out = place.writer();
        out.write(c.new_text);
        out.close();
        if (c.old_elf && c.old_kept_while_writing) {
            EXPECT_EQ(dir.read("t.elf"), *c.old_elf) << c.what << ": the old file stays while the new is written";
        }
        place.put_in_place(c.new_last);
        text_writer::screen().flush();
        return testing::internal::GetCapturedStdout();
    }

    std::string target() const { return dir.path("t.elf"); }
    scratch_directory dir;
};

TEST_F(ElfReplacement, Cases)
{
    const replacement_case cases[] = {
        {"no old file", std::nullopt, false, 2, false},
        {"an old file of the same length", up_to_2, false, 2, false, "new", true},
        {"an old file that ends earlier", up_to_2, false, 5, false, "new", true},
        {"an old file that goes further", up_to_2, false, 1, true, "new", true},
        {"a new file without a factorization", up_to_2, false, std::nullopt, true, "new", true},
        {"an old file without a factorization", closing_only, false, std::nullopt, false},
        {"an empty old file", std::string(), false, std::nullopt, false},
        {"written by this run", up_to_2, true, 0, false},
    };
    for (const replacement_case& c : cases) {
        for (const std::string& name : dir.entries()) std::filesystem::remove(dir.path(name));
        if (c.old_elf) dir.write("t.elf", *c.old_elf);
        written_elf_files written;
        if (c.written_this_run) written.add(target());
        const std::string screen = replace(c, written);
        EXPECT_TRUE(written.contains(target())) << c.what;
        EXPECT_EQ(dir.read("t.elf"), c.new_text) << c.what;
        if (c.backup) {
            EXPECT_EQ(screen, "The old " + target() + " is kept as " + target() +
                                  ".bak: its factorizations go on to index 2.\n")
                << c.what;
            EXPECT_EQ(dir.read("t.elf.bak"), *c.old_elf) << c.what;
            EXPECT_EQ(dir.entries(), (std::vector<std::string>{"t.elf", "t.elf.bak"})) << c.what;
        } else {
            EXPECT_EQ(screen, "") << c.what;
            EXPECT_EQ(dir.entries(), std::vector<std::string>{"t.elf"}) << c.what;
        }
    }
}

// A second backup takes the next free name; the first one stays.
TEST_F(ElfReplacement, BackupsAccumulate)
{
    for (int round = 0; round < 3; ++round) {
        dir.write("t.elf", up_to_2);
        written_elf_files written;
        replace({"shorter", up_to_2, false, 0, true}, written);
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"t.elf", "t.elf.bak", "t.elf.bak1", "t.elf.bak2"}));
    EXPECT_EQ(dir.read("t.elf.bak2"), up_to_2);
}

}  // namespace

// A new text equal to the old file leaves the file itself in place, small
// or beyond what is compared in memory; a text that differs only past that
// point still replaces it.
TEST_F(ElfReplacement, UnchangedFileStays)
{
    const std::string line = " 1 .     8 = 2^3\r\n";
    std::string big;
    while (big.size() <= (std::size_t{1} << 20)) big += line;
    struct unchanged_case {
        const char* what;
        std::string old_text, new_text;
        std::uint32_t new_last;
        bool same_file;
    };
    const unchanged_case cases[] = {
        {"small and equal", up_to_2, up_to_2, 2, true},
        {"small, one byte more", up_to_2, up_to_2 + " ", 2, false},
        {"beyond memory and equal", big, big, 1, false},
        {"beyond memory, the last byte differs", big, big.substr(0, big.size() - 1) + "\t", 1, false},
    };
    for (const unchanged_case& c : cases) {
        for (const std::string& name : dir.entries()) std::filesystem::remove(dir.path(name));
        dir.write("t.elf", c.old_text);
        struct stat before {};
        ASSERT_EQ(::stat(target().c_str(), &before), 0);
        written_elf_files written;
        testing::internal::CaptureStdout();
        {
            elf_replacement place(target(), written, false);
            text_writer& out = place.writer();
            out.write(c.new_text);
            out.close();
            place.put_in_place(c.new_last);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
        struct stat after {};
        ASSERT_EQ(::stat(target().c_str(), &after), 0);
        EXPECT_EQ(after.st_ino == before.st_ino, c.same_file) << c.what;
        EXPECT_EQ(dir.read("t.elf"), c.new_text) << c.what;
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"t.elf"}) << c.what << ": no temporary stays";
    }
}

// In a job of a parallel run, an .elf that the run's listing did not find is
// not looked for. One that a name stands for all the same by the time the
// new file is put in place (written since the listing) is looked at then as
// any old file: where it goes further it is kept under its backup name.
TEST(ElfReplacementInAJob, AFileThatAppearedSinceTheListingIsKept)
{
    scratch_directory dir;
    const std::string target = dir.path("t.elf");
    const job_outcome outcome = run_as_job([&] {
        written_elf_files written;
        {
            elf_replacement place(target, written, true);
            dir.write("t.elf", up_to_2);
            text_writer& out = place.writer();
            out.write("new");
            out.close();
            place.put_in_place(0);
        }
        make_deferred_name_changes();
        text_writer::screen().flush();
        return dir.read("t.elf") == "new" && dir.read("t.elf.bak") == up_to_2 ? 0 : 1;
    });
    EXPECT_TRUE(outcome.waited_for_turn) << "the replacement waits for the job's turn";
    EXPECT_EQ(outcome.exit_code, 0) << "the new file in place and the old one under its backup name";
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"t.elf", "t.elf.bak"})) << "no temporary left";
}
