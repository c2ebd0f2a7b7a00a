// Which records of an old .alq a new one would not hold: the survey follows
// the reader's own matching rule, checked against the reader itself.

#include "formats/alq_leftover.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formats/alq_reader.h"
#include "tests/platform/scratch_directory.h"

using namespace platform;
using namespace numbers;
using namespace formats;

namespace {

// Packs the words low byte first, as the .alq files store them: 0x0031 becomes the bytes 31 00.
// The stray byte gives the file an odd length, so that it ends in half a word.
std::string bytes_of(const std::vector<std::uint16_t>& words, bool stray_byte = false)
{
    std::string bytes;
    for (std::uint16_t w : words) {
        bytes += static_cast<char>(w & 0xFF);
        bytes += static_cast<char>(w >> 8);
    }
    if (stray_byte) bytes += '\x07';
    return bytes;
}

// Both ends are included: terms(0, 5) holds six terms. The result ascends without gaps; cases that
// need a gap write their list out.
std::vector<std::uint32_t> terms(std::uint32_t first, std::uint32_t last)
{
    std::vector<std::uint32_t> t;
    for (std::uint32_t i = first; i <= last; ++i) t.push_back(i);
    return t;
}

// A one-limb record of `term` (its low 12 bits).
std::vector<std::uint16_t> record(std::uint32_t term, std::uint16_t factor = 257)
{
    // The index takes bits 4 to 15 and the limb count the low four: term 3 gives 0x0031, and term
    // 4100 gives 0x0041, the same head word as term 4.
    return {static_cast<std::uint16_t>((term & 0xFFF) << 4 | 1), factor};
}

// An extended record of `term` with `limbs` limbs (16 .. 32 in a sound file).
std::vector<std::uint16_t> extended(std::uint32_t term, std::uint16_t limbs)
{
    // A zero in the low four bits marks the record as extended, with its count in the next word.
    // The count is not checked here, so that the cases can build bad ones such as 0, 15 or 33.
    std::vector<std::uint16_t> words = {static_cast<std::uint16_t>((term & 0xFFF) << 4), limbs};
    words.resize(words.size() + limbs, 0x1234);
    return words;
}

// Puts records one behind the other with nothing between them; a part may also be a bare word
// list, which is how the cases make records that are cut off.
std::vector<std::uint16_t> join(std::initializer_list<std::vector<std::uint16_t>> parts)
{
    std::vector<std::uint16_t> words;
    for (const auto& p : parts) words.insert(words.end(), p.begin(), p.end());
    return words;
}

// One file, the held terms in ascending order, and what the survey must report. Word positions
// count 16-bit words from 0, and from_word is compared only when pending is above 0.
struct survey_case {
    const char* what;
    std::string file;
    std::vector<std::uint32_t> held;
    std::uint64_t missing, pending, from_word;
    // A file can be damaged without losing anything: a record cut off where a held term would meet
    // it sets only the first flag, while one cut off beyond the last held term sets both.
    bool damaged, damage_lost;
};

std::vector<survey_case> survey_cases()
{
    // Each of these takes two words, a head and one limb, so a record behind one of them starts at
    // word 2 and behind two of them at word 4.
    const auto r3 = record(3), r7 = record(7), r9 = record(9);
    // To work out a row, walk the terms from 0 to the last held one and let each take the records
    // at the front that carry its index. With records 6, 2, 8 and terms 0 to 10, term 6 takes the
    // first; the 2 would next be met at 4098, so it and the 8 behind it stay pending from word 2.
    // Behind extended(3, 17) the next record starts at word 19: head, count and 17 limbs.
    return {
        {"an empty file", "", terms(0, 5), 0, 0, 0, false, false},
        {"every record met at a held term", bytes_of(join({r3, r7})), terms(0, 10), 0, 0, 0, false, false},
        {"records after the last term", bytes_of(join({r3, r7, r9})), terms(0, 5), 0, 2, 2, false, false},
        {"nothing held: every record pending", bytes_of(join({r3, r7})), {}, 0, 2, 0, false, false},
        {"a record met at a term that is not held",
         bytes_of(join({r3, r7})),
         {0, 1, 2, 4, 5, 6, 7},
         1,
         0,
         0,
         false,
         false},
        {"terms held from 5 on: the record of term 3 is met at 3", bytes_of(join({r3, r7})), terms(5, 8), 1, 0, 0,
         false, false},
        // The record of 4100 carries 4: below 4096 it is met at term 4.
        {"a record of term 4100 is met at term 4", bytes_of(join({record(4100)})), terms(0, 10), 0, 0, 0, false, false},
        {"after a record of term 5, the record of 4100 waits", bytes_of(join({record(5), record(4100)})), terms(0, 10),
         0, 1, 2, false, false},
        {"a record below the current term blocks the later ones", bytes_of(join({record(6), record(2), record(8)})),
         terms(0, 10), 0, 2, 2, false, false},
        {"a stray byte behind records all met holds nothing", bytes_of(join({r3}), true), terms(0, 5), 0, 0, 0, true,
         false},
        {"a stray byte behind pending records is a damaged end", bytes_of(join({r3, r7}), true), terms(0, 5), 0, 1, 2,
         true, true},
        {"a record cut off at a held term", bytes_of(join({r3, {0x0072, 0x0101}})), terms(0, 10), 0, 0, 0, true, false},
        {"a record cut off at a term not held", bytes_of(join({r3, {0x0072, 0x0101}})), terms(0, 5), 0, 0, 2, true,
         true},
        {"a head word alone at a held term", bytes_of({0x0031}), terms(0, 5), 0, 0, 0, true, false},
        {"a head word alone after the last term", bytes_of({0x0091}), terms(0, 5), 0, 0, 0, true, true},
        {"a single byte", std::string("\x05", 1), terms(0, 5), 0, 0, 0, true, false},
        {"a record with several limbs, then one pending", bytes_of(join({{0x0033, 1, 2, 3}, r9})), terms(0, 5), 0, 1, 4,
         false, false},
        {"extended records met at held terms", bytes_of(join({extended(3, 16), extended(3, 32), r7})), terms(0, 10), 0,
         0, 0, false, false},
        {"an extended record met at a term not held",
         bytes_of(join({r3, extended(4, 20), r7})),
         {0, 1, 2, 3, 7},
         1,
         0,
         0,
         false,
         false},
        {"extended records after the last term", bytes_of(join({r3, extended(7, 16), extended(9, 32)})), terms(0, 5), 0,
         2, 2, false, false},
        {"behind an extended record, one pending", bytes_of(join({extended(3, 17), r9})), terms(0, 5), 0, 1, 19, false,
         false},
        // A bad count: the words behind it cannot be read and are lost even
        // at a held term.
        {"a bad count at a held term", bytes_of(join({r3, extended(4, 15), r7})), terms(0, 10), 0, 0, 0, true, true},
        {"a bad count 33 at a held term", bytes_of(join({r3, extended(4, 33)})), terms(0, 10), 0, 0, 0, true, true},
        {"a bad count after the last term", bytes_of(join({r3, r7, extended(9, 0)})), terms(0, 5), 0, 1, 2, true, true},
        {"an extended record cut off after its head word at a held term", bytes_of(join({r3, {0x0040}})), terms(0, 10),
         0, 0, 0, true, false},
        {"an extended record cut off after its count at a held term", bytes_of(join({r3, {0x0040, 16}})), terms(0, 10),
         0, 0, 0, true, false},
        {"an extended record cut off in its limbs after the last term", bytes_of(join({r3, {0x0090, 16, 1, 2, 3}})),
         terms(0, 5), 0, 0, 2, true, true},
    };
}

TEST(SurveyAlq, Cases)
{
    scratch_directory dir;
    for (const survey_case& c : survey_cases()) {
        // Each case replaces the file of the case before, under the same name.
        dir.write("old.alq", c.file);
        const alq_leftover r = survey_alq(dir.path("old.alq"), c.held);
        EXPECT_EQ(r.met_at_missing_terms, c.missing) << c.what;
        EXPECT_EQ(r.pending_after_last, c.pending) << c.what;
        if (c.pending > 0) {
            EXPECT_EQ(r.pending_from_word, c.from_word) << c.what;
        }
        EXPECT_EQ(r.damaged, c.damaged) << c.what;
        EXPECT_EQ(r.damage_lost, c.damage_lost) << c.what;
        // The damaged flag alone must not make this false: only records met at missing terms,
        // pending records or lost damage do.
        EXPECT_EQ(r.nothing_lost(), c.missing == 0 && c.pending == 0 && !c.damage_lost) << c.what;
    }
}

// Random whole files and random held terms: the survey counts exactly what
// the reader itself takes at terms not held, and what it has not taken
// after the last held term.
TEST(SurveyAlq, AgreesWithTheReader)
{
    scratch_directory dir;
    // A fixed seed, so that a failing round comes up again on the next run.
    std::mt19937 engine(4242);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint16_t> words;
        std::uniform_int_distribution<int> record_count(0, 12);
        // In every third round a step can exceed 4096 and skip a whole turn of the 12-bit index;
        // in the others, twelve records with steps of at most 40 stay far below the first wrap.
        std::uniform_int_distribution<int> term_step(0, round % 3 == 0 ? 5000 : 40);
        std::uint32_t term = std::uniform_int_distribution<std::uint32_t>(0, 50)(engine);
        int records = record_count(engine);
        for (int i = 0; i < records; ++i) {
            int limbs = std::uniform_int_distribution<int>(1, 3)(engine);
            if (engine() % 4 == 0) {
                // Now and then an extended record.
                limbs = std::uniform_int_distribution<int>(16, 32)(engine);
                words.push_back(static_cast<std::uint16_t>((term & 0xFFF) << 4));
                words.push_back(static_cast<std::uint16_t>(limbs));
            } else {
                words.push_back(static_cast<std::uint16_t>((term & 0xFFF) << 4 | limbs));
            }
            for (int k = 0; k < limbs; ++k) words.push_back(static_cast<std::uint16_t>(engine()));
            // Now and then out of order, to exercise blocking.
            if (engine() % 5 == 0)
                term = term > 30 ? term - 30 : term + 3;
            else
                term += static_cast<std::uint32_t>(term_step(engine));
        }
        std::vector<std::uint32_t> held;
        std::uint32_t last = std::uniform_int_distribution<std::uint32_t>(0, 9000)(engine);
        for (std::uint32_t t = 0; t <= last; ++t)
            if (engine() % 10 != 0 || t == last) held.push_back(t);
        // With nothing held, the reader loop below does not run, taken stays 0 and every record
        // must be reported as pending.
        if (round % 7 == 0) held.clear();

        dir.write("old.alq", bytes_of(words));
        const alq_leftover r = survey_alq(dir.path("old.alq"), held);

        std::uint64_t missing = 0, taken = 0;
        alq_reader reader(dir.path("old.alq"));
        stored_factors found;
        // Follows t through the held terms. As t never passes held.back(), the search for the
        // first held term not below t stops inside the vector. With 0, 1, 3 held, t = 2 stops at
        // 3, so 2 is a term not held.
        std::size_t h = 0;
        // Terms that are not held are asked for too, since the records they take are the ones to
        // count as missing. The test for an empty list must come first, as back() needs an
        // element.
        for (std::uint32_t t = 0; !held.empty() && t <= held.back(); ++t) {
            ASSERT_EQ(reader.collect_term(t, found), term_records::collected);
            while (held[h] < t) ++h;
            taken += static_cast<std::uint64_t>(found.count);
            if (held[h] != t) missing += static_cast<std::uint64_t>(found.count);
        }
        reader.close();
        std::ostringstream replay;
        // The cast to long keeps the -1: beside an unsigned 32-bit value it would be converted and
        // print as 4294967295.
        replay << "round " << round << ", last held " << (held.empty() ? -1 : static_cast<long>(held.back()))
               << ", words";
        for (std::uint16_t w : words) replay << ' ' << std::hex << w;
        EXPECT_EQ(r.met_at_missing_terms, missing) << replay.str();
        // Whatever no term up to the last held one has taken is still waiting in the file, whether
        // its own term lies further on or an earlier record blocks it.
        EXPECT_EQ(r.pending_after_last, static_cast<std::uint64_t>(records) - taken) << replay.str();
        // The file consists of whole records with counts in range, so any damage reported is a
        // misreading by the survey.
        EXPECT_FALSE(r.damaged) << replay.str();
    }
}

TEST(WaitsBeyond, FollowsThe12BitIndex)
{
    const auto head = [](std::uint32_t term) { return static_cast<std::uint16_t>((term & 0xFFF) << 4 | 1); };
    EXPECT_TRUE(waits_beyond(head(11), 0, 10));
    EXPECT_FALSE(waits_beyond(head(10), 0, 10));
    EXPECT_FALSE(waits_beyond(head(0), 0, 10));
    EXPECT_TRUE(waits_beyond(head(3), 4, 4098)) << "term 3 comes round again at 4099";
    EXPECT_FALSE(waits_beyond(head(3), 4, 4099));
    EXPECT_FALSE(waits_beyond(head(4100), 0, 4095)) << "4100 carries 4";
    EXPECT_TRUE(waits_beyond(head(4100), 5, 4099));
    // The range 100 to 4195 has 4096 terms; index 77 comes round in it at 4173.
    EXPECT_FALSE(waits_beyond(head(77), 100, 100 + 4095)) << "4096 terms meet every index";
    EXPECT_TRUE(waits_beyond(head(5), 10, 9)) << "no terms at all";
}

TEST(CopyAlqWords, CopiesFromAWordToTheEnd)
{
    scratch_directory dir;
    // Five words and half a word, eleven bytes in all.
    dir.write("old.alq", bytes_of({1, 2, 3, 4, 5}, true));
    {
        word_writer out(dir.path("new.alq"));
        // A word written beforehand shows that the copy goes on from the writer's position instead
        // of starting the file anew.
        out.write_word(9);
        // The start counts from 0: words 1, 2 and 3 are passed over and the copy begins with the
        // 4.
        copy_alq_words(dir.path("old.alq"), 3, out);
        out.close();
    }
    // Only whole words are copied, so the stray byte of the old file does not appear.
    EXPECT_EQ(dir.read("new.alq"), bytes_of({9, 4, 5}));
}

}  // namespace
