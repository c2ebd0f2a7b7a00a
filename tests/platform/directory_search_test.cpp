/*
 * Checks the search of a directory by a pattern and the order in which names are listed. The
 * fixture fills a scratch directory with names that differ in case, leading zeros, extension and
 * kind of entry, and the searches are compared with whole lists, so that both the choice and the
 * order count. A directory that is missing gives an empty list, while one that cannot be read, or
 * a lack of file descriptors, ends the program. The order itself, natural_less, is tested on a
 * table and on random names, together with the sort keys that must agree with it.
 */
#include "platform/directory_search.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include "tests/platform/scratch_directory.h"

using namespace platform;

namespace {

using names_t = std::vector<std::string>;

// Each test gets its own object and so a fresh directory, filled by SetUp; a test may change it
// without affecting the others.
class DirectorySearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 564.alqx and 564alq are near misses: the first has a longer extension, the second no dot
        // at all.
        for (const char* name : {"564.ALQ", "12.alq", "138.Alq", "1064.alq", "0564.alq", "X564.alq", "a.b.alq",
                                 "564.elf", "564.alqx", "564alq", "README"})
            dir.write(name, "");
        std::filesystem::create_directory(dir.path("dir.alq"));
        std::filesystem::create_symlink("nowhere", dir.path("broken.alq"));
        std::filesystem::create_directory(dir.path("seqs"));
        dir.write("seqs/9.ELF", "");
        dir.write("seqs/10.elf", "");
    }
    // The directory goes in front of the pattern, but the names found come back without it.
    names_t search(const std::string& name_pattern) const { return search_directory(dir.path("") + name_pattern); }
    scratch_directory dir;
};

TEST_F(DirectorySearch, ExtensionIgnoresCaseAndEveryKindOfEntryIsFound)
{
    // 564.ALQ stands before 0564.alq: the numbers are equal, so what follows decides, and 'A'
    // sorts before 'a'.
    EXPECT_EQ(search("*.alq"), (names_t{"12.alq", "138.Alq", "564.ALQ", "0564.alq", "1064.alq", "X564.alq", "a.b.alq",
                                        "broken.alq", "dir.alq"}));
    // seqs/9.ELF is not found, since a search does not go down into subdirectories.
    EXPECT_EQ(search("*.ELF"), (names_t{"564.elf"}));
    EXPECT_EQ(search("seqs/*.elf"), (names_t{"9.ELF", "10.elf"}));
}

// Several patterns in one reading of the current directory: each list as
// the search of its pattern alone finds it (a name in the first list it
// matches).
TEST_F(DirectorySearch, SeveralPatternsInOneReadingOfTheCurrentDirectory)
{
    // The current directory belongs to the whole process, so it is put back right after the call
    // and before any check can leave the test.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path(""));
    const std::vector<names_t> lists = search_current_directory({"*.ELF", "*.alq", "564*", "*.none"});
    std::filesystem::current_path(before);
    ASSERT_EQ(lists.size(), 4U);
    EXPECT_EQ(lists[0], search("*.ELF"));
    EXPECT_EQ(lists[1], search("*.alq"));
    // Alone, "564*" would also find 564.elf and 564.ALQ, but the first two lists have taken these.
    EXPECT_EQ(lists[2], (names_t{"564.alqx", "564alq"}));
    EXPECT_EQ(lists[3], names_t{});
}

TEST_F(DirectorySearch, AMissingDirectoryOrAFileInItsPlaceIsEmpty)
{
    EXPECT_EQ(search("missing/*.alq"), names_t{});
    // README is a plain file used as a directory, which gives an empty list just as a missing one
    // does.
    EXPECT_EQ(search("README/*.alq"), names_t{});
}

// A directory that exists but cannot be read may hold sequences: the search
// ends the program with the run-time error instead of finding nothing.
TEST_F(DirectorySearch, AnUnreadableDirectoryIsAnError)
{
    if (running_as_root()) GTEST_SKIP() << "permission bits do not stop the superuser";
    // Without permissions the directory can still be seen but not read. They are given back at the
    // end so that the scratch directory can be removed.
    std::filesystem::permissions(dir.path("seqs"), std::filesystem::perms::none);
    EXPECT_EXIT(search("seqs/*.elf"), ::testing::ExitedWithCode(5), "Run-time error 5: .*seqs/: Permission denied");
    std::filesystem::permissions(dir.path("seqs"), std::filesystem::perms::owner_all);
}

// The lowest free descriptor becomes the limit: no further file can be
// opened.
void use_up_file_descriptors()
{
    // dup returns the lowest free number, and closing it frees it again. If that is 3, then 0, 1
    // and 2 are in use.
    const int free_fd = ::dup(0);
    ::close(free_fd);
    rlimit limit;
    // The limit is one more than the highest descriptor allowed, so a limit of 3 permits 0 to 2,
    // all taken. Lowering the hard limit as well cannot be undone by an ordinary process, so this
    // has to run in a process that ends afterwards.
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(free_fd);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

TEST_F(DirectorySearch, NoFileDescriptorLeftIsError4)
{
    // The block runs in the child process, so the lowered limit is gone with it and later tests
    // can open files.
    EXPECT_EXIT(
        {
            use_up_file_descriptors();
            search("*.alq");
        },
        ::testing::ExitedWithCode(4), "Run-time error 4: .*: Too many open files");
}

TEST_F(DirectorySearch, PatternsAndWildcards)
{
    struct case_t {
        std::string pattern;
        names_t names;
    };
    const case_t cases[] = {
        {"564.alq", {"564.ALQ"}},  // the base is exact: 0564.alq and X564.alq are other names
        {"564.Alq", {"564.ALQ"}},
        {"x564.alq", {}},
        {"X564.alq", {"X564.alq"}},
        {"1?.alq", {"12.alq"}},
        {"1??.alq", {"138.Alq"}},
        {"*64.alq", {"564.ALQ", "0564.alq", "1064.alq", "X564.alq"}},
        {"564.*", {"564.ALQ", "564.alqx", "564.elf"}},
        {"564.a?q", {"564.ALQ"}},
        {"564.alq*", {"564.ALQ", "564.alqx"}},
        {"*.b.alq", {"a.b.alq"}},
        {"564*", {"564.ALQ", "564.alqx", "564.elf", "564alq"}},  // no '.': the whole name is exact
        {"readme", {}},
        {"README", {"README"}},
        {"*",
         {"12.alq", "138.Alq", "564.ALQ", "0564.alq", "564.alqx", "564.elf", "564alq", "1064.alq", "README", "X564.alq",
          "a.b.alq", "broken.alq", "dir.alq", "seqs"}},
        {"", {}},
        {"missing/*.alq", {}},
        {"README/*", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(search(c.pattern), c.names) << "pattern \"" << c.pattern << '"';
}

namespace {

// The sort key with the name as tie-break orders exactly as natural_less.
void expect_keys_agree(const names_t& names)
{
    for (const auto& a : names)
        for (const auto& b : names) {
            // Pairs compare the key first and the name only when the keys are equal. The loops
            // take each pair both ways round and each name with itself, where neither side may be
            // less.
            auto ka = std::make_pair(natural_sort_key(a), a), kb = std::make_pair(natural_sort_key(b), b);
            ASSERT_EQ(ka < kb, natural_less(a, b)) << '"' << a << "\" vs \"" << b << '"';
        }
}

}  // namespace

TEST(NaturalOrder, Table)
{
    // Each name is before the next.
    const names_t ordered = {
        "",
        "!",
        "0",
        "00",
        "01",
        "1",
        "2",
        "9",
        "12",
        "138",
        "0564",
        "564",
        "1064",
        "99999999999999999999999999",
        "100000000000000000000000000",
        // Runs about the length where a key holds it in more bytes.
        std::string(254, '9'),
        std::string("1").append(254, '0'),
        std::string(255, '9'),
        std::string("1").append(255, '0'),
        std::string("1").append(256, '0'),
        "A",
        "a",
        "a1",
        "a9",
        "a10",
        "a010b",
        "a10b",
        "a10c",
        "ab",
        "file2.alq",
        "file10.alq",
    };
    // Comparing with i < j covers both directions and each name against itself. "a9" before "a10"
    // shows the point of it: by characters '1' would come before '9', by number 9 comes before 10.
    for (std::size_t i = 0; i < ordered.size(); ++i)
        for (std::size_t j = 0; j < ordered.size(); ++j)
            EXPECT_EQ(natural_less(ordered[i], ordered[j]), i < j)
                << '"' << ordered[i] << "\" < \"" << ordered[j] << '"';
    expect_keys_agree(ordered);
}

TEST(NaturalOrder, IsATotalOrderOnRandomNames)
{
    // Short names over a small alphabet, so that equal values with leading
    // zeros and shared prefixes are frequent.
    std::mt19937 rng(20240601);
    // '0' is in the alphabet twice, so it is drawn two times in seven and leading zeros are
    // common. The fixed seed gives the same draws in each run.
    const std::string alphabet = "0019a.A";
    std::uniform_int_distribution<std::size_t> length(0, 5), pick(0, alphabet.size() - 1);
    names_t names;
    for (int i = 0; i < 300; ++i) {
        std::string s;
        for (std::size_t n = length(rng); n > 0; --n) s += alphabet[pick(rng)];
        names.push_back(s);
    }
    for (const auto& a : names)
        for (const auto& b : names) {
            bool ab = natural_less(a, b), ba = natural_less(b, a);
            // For different names at least one direction must hold, and the next check forbids
            // both; for equal names, which the short lengths make likely, neither may hold.
            ASSERT_EQ(ab || ba, a != b) << '"' << a << "\" vs \"" << b << '"';
            ASSERT_FALSE(ab && ba) << '"' << a << "\" vs \"" << b << '"';
        }
    expect_keys_agree(names);
    auto sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const std::string& a, const std::string& b) { return natural_less(a, b); });
    // All pairs are checked, not just neighbours: an order that is not transitive could look right
    // from each name to the next and still fail further apart.
    for (std::size_t i = 0; i < sorted.size(); ++i)
        for (std::size_t j = i + 1; j < sorted.size(); ++j)
            ASSERT_FALSE(natural_less(sorted[j], sorted[i])) << '"' << sorted[i] << "\" before \"" << sorted[j] << '"';
}

TEST(NaturalOrder, ADirectoryIsListedInIt)
{
    // Names of a few digits and letters whose keys often share their first
    // bytes, and more of them than a few.
    scratch_directory dir;
    std::mt19937 rng(20261231);
    const std::string alphabet = "0123456789a.";
    std::uniform_int_distribution<std::size_t> length(1, 14), pick(0, alphabet.size() - 1);
    names_t names;
    // The loop counts names accepted, not drawn, so the directory ends up with exactly 600 files.
    while (names.size() < 600) {
        std::string s;
        for (std::size_t n = length(rng); n > 0; --n) s += alphabet[pick(rng)];
        // "." and ".." cannot be created as files, and a repeated name would be one file but two
        // entries in the expected list.
        if (s == "." || s == ".." || std::find(names.begin(), names.end(), s) != names.end()) continue;
        dir.write(s, "");
        names.push_back(s);
    }
    // No two different names are equal in this order, so the sorted list is unique and can be
    // compared with the search as a whole.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return natural_less(a, b); });
    // The alphabet has a dot, so names that begin with one occur, and "*" must list them too.
    EXPECT_EQ(search_directory(dir.path("") + "*"), names);
}

TEST(EntryExists, AnyKindOfEntry)
{
    scratch_directory dir;
    dir.write("primetab.bin", "");
    std::filesystem::create_directory(dir.path("d"));
    std::filesystem::create_symlink("nowhere", dir.path("broken"));
    EXPECT_TRUE(entry_exists(dir.path("primetab.bin")));
    EXPECT_TRUE(entry_exists(dir.path("d")));
    // The link itself is the entry, so it counts although its target is missing; a check that
    // followed the link would say no.
    EXPECT_TRUE(entry_exists(dir.path("broken")));
    EXPECT_FALSE(entry_exists(dir.path("missing")));
    // A missing parent directory simply means that the entry does not exist.
    EXPECT_FALSE(entry_exists(dir.path("missing/primetab.bin")));
}

}  // namespace
