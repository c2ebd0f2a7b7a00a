// Converting an .elf over an old .alq: records for terms after the .elf's
// last line are appended, other losses keep the old file as a backup, and
// nothing changes when nothing would be lost.

#include "seqpack/keep_old_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "seqpack/elf_to_alq.h"
#include "seqpack/index_display.h"
#include "tal/channels.h"
#include "tests/platform/scratch_directory.h"

using namespace platform;
using namespace numbers;
using namespace seqpack;

namespace {

using words = std::vector<std::uint16_t>;

// The record of 257 (or `factor`) for a term.
words record(std::uint32_t term, std::uint16_t factor = 257)
{
    // The low 12 bits of the term go to bits 4 to 15 and the low four bits hold 1: term 5 gives
    // 0x0051, then the factor. Terms 4096 apart share a first word, so term 4099 gives 0x0031 just
    // as term 3 does, and only a record's place among the others tells them apart.
    return {static_cast<std::uint16_t>((term & 0xFFF) << 4 | 1), factor};
}

// The records follow each other in the order of the list, with nothing in the file for the terms
// left out.
words records(std::initializer_list<std::uint32_t> terms)
{
    words w;
    for (std::uint32_t t : terms) {
        words r = record(t);
        w.insert(w.end(), r.begin(), r.end());
    }
    return w;
}

// Both ends are included: records_from(0, 4) is five records of two words each.
words records_from(std::uint32_t first, std::uint32_t last)
{
    words w;
    for (std::uint32_t t = first; t <= last; ++t) {
        words r = record(t);
        w.insert(w.end(), r.begin(), r.end());
    }
    return w;
}

// 2^240 + 7, a factor of 16 limbs, and its square.
constexpr const char* sixteen_limbs = "1766847064778384329583297500742918515827483896875618958121606201292619783";
// This stands before the "=" of an .elf line, which must agree with the product behind it: a line
// such as "66050 = 257^2" is refused.
constexpr const char* sixteen_limbs_squared =
    "3121748550315992231381597229793166305748598142664971150859156959625371763555624527017686717229656981560686152706"
    "181179154113389381775103402967089";

// The extended record of 2^240 + 7 for a term.
words extended_record(std::uint32_t term)
{
    // The low four bits are 0 here, where record() has 1, and the next word holds the limb count.
    // The 16 limbs follow, lowest first: 7, fourteen zeros and 1, since 2^240 is 1 in limb 15 of
    // 16-bit limbs. That makes 18 words in all.
    words w = {static_cast<std::uint16_t>((term & 0xFFF) << 4), 16, 7};
    w.resize(w.size() + 14, 0);
    w.push_back(1);
    return w;
}

// The left side is taken by value, so a chain such as records({0}) + extended_record(1) leaves its
// operands as they were.
words operator+(words a, const words& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each word is written low byte first, whatever the byte order of the machine: 0x0051 becomes the
// bytes 51 00.
std::string bytes(const words& w)
{
    std::string b;
    for (std::uint16_t x : w) {
        b += static_cast<char>(x & 0xFF);
        b += static_cast<char>(x >> 8);
    }
    return b;
}

std::string line(std::uint32_t index, const std::string& rest)
{
    std::string text(1, ' ');
    text += std::to_string(index);
    text += " .";
    // The rest of the line starts at column 9: " 5 ." gets five blanks, " 65536 ." gets one. The
    // subtraction is unsigned, so the index must have at most six digits.
    text.append(9 - text.size(), ' ');
    text += rest;
    text += "\r\n";
    return text;
}

// Lines first .. last, each storing 257 for its term.
std::string elf(std::uint32_t first, std::uint32_t last)
{
    std::string text;
    for (std::uint32_t i = first; i <= last; ++i) text += line(i, "66049 = 257^2");
    return text;
}

// Lines first .. last of which only those of `stored` have a difficult
// factor (257).
std::string elf_storing(std::uint32_t first, std::uint32_t last, const std::vector<std::uint32_t>& stored)
{
    std::string text;
    for (std::uint32_t i = first; i <= last; ++i) {
        bool stores = false;
        for (std::uint32_t s : stored) stores = stores || s == i;
        // Both texts are correct factorizations, so no line is refused. The line without 257 still
        // covers its term but leaves no record in the new .alq.
        text += line(i, stores ? "66049 = 257^2" : "6 = 2 * 3");
    }
    return text;
}

// A refused line puts its factorization on the screen first, then this text, so the cases join the
// two.
constexpr const char* wrong = "   ***  Wrong factorization  --  nothing stored.\n";

// One conversion and all that it must leave behind. The old file is a string of bytes and not
// words, so that a case can end it with a stray odd byte; the new file is given in whole words.
struct keep_case {
    const char* what;
    std::string old_alq;
    std::string elf;
    words new_alq;
    std::string messages;  // the screen after the display line
    bool backup;           // the old file is found whole under t.alq.bak
};

// Each test has its own directory, where t.elf is converted over t.alq. The messages expected here
// are built from the directory's real path, since the program prints the full name of the .alq.
class KeepOldRecords : public testing::Test {
protected:
    void SetUp() override
    {
        // The screen is made the one output channel, so that what is written to the channels lands
        // in the captured text too.
        channels[0] = &text_writer::screen();
        channel_count = 1;
    }

    // Converts t.elf over the old t.alq and returns the screen.
    std::string convert(const std::string& old_alq, const std::string& elf_text)
    {
        // The cases of a test share one directory. A backup left by the case before would take the
        // name .bak and also turn up in the directory listing.
        std::filesystem::remove(dir.path("t.alq.bak"));
        std::filesystem::remove(dir.path("t.alq.bak1"));
        dir.write("t.alq", old_alq);
        dir.write("t.elf", elf_text);
        index_display display(text_writer::screen(), false);
        testing::internal::CaptureStdout();
        display.begin("t");
        elf_to_alq(dir.path("t.elf"), alq(), display);
        display.end();
        // The writer has to be flushed while the capture is still running, or text it still holds
        // would be missing from the returned string.
        text_writer::screen().flush();
        return testing::internal::GetCapturedStdout();
    }

    std::string alq() const { return dir.path("t.alq"); }
    std::string kept(int n) const
    {
        return "   *** Kept from the old " + alq() + ": " + std::to_string(n) + (n == 1 ? " record" : " records") +
               " for the terms after the last line.\n";
    }
    std::string backed_up(const std::string& what, const std::string& name = ".bak") const
    {
        return "   *** The old " + alq() + " is kept as " + alq() + name + ": " + what + ".\n";
    }

    scratch_directory dir;
};

// Each case is checked in four ways: the bytes of the new .alq, the messages, the bytes of the
// backup if one is due, and the names in the directory.
TEST_F(KeepOldRecords, Cases)
{
    // This line has an index and a number but no factorization, so an old record for term 5 still
    // counts as one behind the last line.
    const std::string closing = line(5, "66049");
    const std::string cut_record = bytes({0x0082, 0x0101});  // term 8, 2 limbs, 1 there
    const keep_case cases[] = {
        {"an .elf that covers the whole old file", bytes(records_from(0, 4)), elf(0, 4), records_from(0, 4), "", false},
        {"an old file of 0 bytes", "", elf(0, 2), records_from(0, 2), "", false},
        {"an .elf that goes further", bytes(records_from(0, 2)), elf(0, 4), records_from(0, 4), "", false},
        {"records after the last line are appended", bytes(records_from(0, 9)), elf(0, 4), records_from(0, 9), kept(5),
         false},
        {"behind a closing line, its own term's record too", bytes(records_from(0, 9)), elf(0, 4) + closing,
         records_from(0, 9), kept(5), false},
        {"behind an unfinished line", bytes(records_from(0, 9)), elf(0, 4) + line(5, "66049 = "), records_from(0, 9),
         kept(5), false},
        {"terms without records at the end of the .elf", bytes(records({0, 2, 7})), elf_storing(0, 5, {0, 2}),
         records({0, 2, 7}), kept(1), false},
        {"records that wrap the 12-bit index", bytes(records({0, 3000, 6000, 9000})), elf_storing(0, 4500, {0, 3000}),
         records({0, 3000, 6000, 9000}), kept(2), false},
        {"a .elf that begins at index 5", bytes(records_from(0, 9)), elf(5, 9), records_from(0, 4),
         backed_up("5 records for terms the .elf does not hold"), true},
        {"a refused line whose term had a record", bytes(records_from(0, 4)),
         elf(0, 1) + line(2, "66050 = 257^2") + elf(3, 4), records({0, 1, 3, 4}),
         "257^2\n" + std::string(wrong) + "t : 4  \n" + backed_up("1 record for terms the .elf does not hold"), true},
        {"a refused line whose term had none", bytes(records({0, 1})), elf(0, 2) + line(3, "7 = 2 * 3"),
         records_from(0, 2), "2 * 3\n" + std::string(wrong), false},
        {"a refused line and records after the last line", bytes(records_from(0, 9)),
         elf(0, 1) + line(2, "7 = 2 * 3") + elf(3, 4), records({0, 1, 3, 4}),
         "2 * 3\n" + std::string(wrong) + "t : 4  \n" + backed_up("6 records for terms the .elf does not hold"), true},
        {"a damaged end at a term of the .elf", bytes(records_from(0, 2) + words{0x0032, 0x0101}), elf(0, 4),
         records_from(0, 4), "", false},
        {"a damaged end beyond the .elf", bytes(records({0, 1, 2, 7})) + cut_record, elf(0, 4), records_from(0, 4),
         backed_up("1 record for terms the .elf does not hold, and a damaged end"), true},
        {"only a damaged end beyond the .elf", bytes(records({0, 1})) + cut_record, elf(0, 4), records_from(0, 4),
         backed_up("a damaged end beyond the .elf"), true},
        {"a stray byte behind records all covered", bytes(records({0, 1})) + "x", elf(0, 4), records_from(0, 4), "",
         false},
        {"a stray byte behind records after the last line", bytes(records({0, 1, 7})) + "x", elf(0, 4),
         records_from(0, 4), backed_up("1 record for terms the .elf does not hold, and a damaged end"), true},
        // In the old file the record of 4099 (index 3) waits behind the one
        // of term 5; behind the new records it would be met at term 3.
        {"a pending record that the new file would meet too early",
         bytes(record(5, 1009) + record(4099)),
         elf_storing(0, 10, {}),
         {},
         backed_up("1 record for terms the .elf does not hold"),
         true},
        {"an empty .elf",
         bytes(records_from(0, 2)),
         "",
         {},
         backed_up("3 records for terms the .elf does not hold"),
         true},
        {"an extended record of a line, the same again", bytes(records({0}) + extended_record(1) + records({2})),
         elf(0, 0) + line(1, std::string(sixteen_limbs_squared) + " = " + sixteen_limbs + "^2") + elf(2, 2),
         records({0}) + extended_record(1) + records({2}), "", false},
        {"extended records after the last line are appended",
         bytes(records_from(0, 4) + extended_record(6) + record(7) + extended_record(9)), elf(0, 4),
         records_from(0, 4) + extended_record(6) + record(7) + extended_record(9), kept(3), false},
        {"an extended record for a term the .elf does not hold", bytes(records({0}) + extended_record(1)),
         elf(0, 0) + line(1, "7 = 2 * 3"), records({0}),
         "2 * 3\n" + std::string(wrong) + backed_up("1 record for terms the .elf does not hold"), true},
        // The words behind a bad limb count cannot be read as records: the
        // old file is kept even though the .elf holds the term.
        {"a bad limb count at a term of the .elf", bytes(records_from(0, 2) + words{0x0030, 40, 0x0101} + record(4)),
         elf(0, 4), records_from(0, 4), backed_up("a damaged record and the words behind it"), true},
        {"a bad limb count beyond the .elf", bytes(records({0, 1}) + words{0x0080, 5, 0x0101}), elf(0, 4),
         records_from(0, 4), backed_up("a damaged end beyond the .elf"), true},
        {"an extended record cut off at a term of the .elf", bytes(records_from(0, 2) + words{0x0030, 16, 0x0101}),
         elf(0, 4), records_from(0, 4), "", false},
    };
    for (const keep_case& c : cases) {
        const std::string screen = convert(c.old_alq, c.elf);
        EXPECT_EQ(dir.read("t.alq"), bytes(c.new_alq)) << c.what;
        // The first line on the screen is dropped before the comparison. Without any line end,
        // find gives npos, and npos + 1 is 0, so the whole screen would be compared.
        EXPECT_EQ(screen.substr(screen.find('\n') + 1), c.messages) << c.what << "\n" << screen;
        std::vector<std::string> entries{"t.alq", "t.elf"};
        if (c.backup) {
            // The names are compared in order, and t.alq.bak comes between t.alq and t.elf. As the
            // whole directory is compared, an unexpected backup or any other file left behind
            // fails the case.
            entries.insert(entries.begin() + 1, "t.alq.bak");
            EXPECT_EQ(dir.read("t.alq.bak"), c.old_alq) << c.what;
        }
        EXPECT_EQ(dir.entries(), entries) << c.what;
    }
}

// A backup name that is taken is left alone: the next free one is used.
TEST_F(KeepOldRecords, BackupTakesTheFirstFreeName)
{
    // The steps of convert() are written out here because it would delete the .bak file this test
    // depends on.
    dir.write("t.alq.bak", "older");
    dir.write("t.alq", bytes(records_from(0, 9)));
    dir.write("t.elf", elf(5, 9));
    index_display display(text_writer::screen(), false);
    testing::internal::CaptureStdout();
    display.begin("t");
    elf_to_alq(dir.path("t.elf"), alq(), display);
    display.end();
    text_writer::screen().flush();
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_EQ(screen, "t : 4  \n" + backed_up("5 records for terms the .elf does not hold", ".bak1"));
    EXPECT_EQ(dir.read("t.alq.bak"), "older");
    EXPECT_EQ(dir.read("t.alq.bak1"), bytes(records_from(0, 9)));
    EXPECT_EQ(dir.read("t.alq"), bytes(records_from(0, 4)));
}

}  // namespace

namespace {

// The index bound: 65536 lines and a closing line of index 65536, which is
// too big for an index. Records the old file holds beyond term 65535 are
// never met by seqgrow, but they stay in the file.
TEST_F(KeepOldRecords, AtTheIndexBound)
{
    std::vector<std::uint32_t> stored;
    // The terms 0, 4000, ..., 64000 and then 65535 lie less than 4096 apart, so the 12-bit index
    // of each record is met first at its own term.
    for (std::uint32_t t = 0; t < 65535; t += 4000) stored.push_back(t);
    stored.push_back(65535);
    words old_records;
    for (std::uint32_t t : stored) old_records = old_records + record(t);
    const std::string text = elf_storing(0, 65535, stored) + line(65536, "1184");
    // The extra record has the first word 0x0001, the same as that of term 0, because 65536 is a
    // multiple of 4096. Its factor 1009 in place of 257 makes it recognizable in the new file.
    const std::string screen = convert(bytes(old_records + record(65536, 1009)), text);
    EXPECT_EQ(dir.read("t.alq"), bytes(old_records + record(65536, 1009)));
    EXPECT_TRUE(screen.ends_with("   *** E R R O R   aliquot index too big.\nt : 0  \n" + kept(1))) << screen;
    // The one record beyond the bound is appended, so nothing is lost and no backup may appear.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"t.alq", "t.elf"}));
}

}  // namespace
