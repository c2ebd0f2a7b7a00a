/*
 * Checks that sort_factor_list orders a factor list by ascending value and merges equal factors by
 * adding their exponents. Each test builds a list from decimal strings, sorts it in place and
 * reads it back as entries to compare with the expected ones. One test uses fixed rows; the other
 * uses random lists and takes its answer from a std::map, which orders and merges keys by itself.
 */
#include "tal/factor_list.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tal/gmp_reference.h"
#include "tests/tal/slot_fixtures.h"

using namespace numbers;

namespace {

using gmp_reference::make_tal;
using gmp_reference::to_mpz;

using entry = factor_entry;

// Reads only the first list.count slots, so comparing the vectors checks length, order, factors
// and exponents at once.
std::vector<entry> entries_of(const factor_list& list)
{
    std::vector<entry> entries;
    for (int i = 0; i < list.count; ++i) entries.push_back({to_mpz(list.factor[i]).get_str(), list.exponent[i]});
    return entries;
}

std::string show(const std::vector<entry>& entries)
{
    std::ostringstream out;
    for (const entry& e : entries) out << e.factor << '^' << e.exponent << ' ';
    return out.str();
}

TEST(sort_factor_list, documented_cases)
{
    struct row {
        std::vector<entry> in, out;
    };
    // In the first row the separated 7s merge to exponent 1 + 3 = 4. In the last, 65535 + 2 =
    // 65537 wraps to 1.
    const row rows[] = {
        {{{"7", 1}, {"3", 2}, {"7", 3}, {"2", 1}}, {{"2", 1}, {"3", 2}, {"7", 4}}},
        {{{"5", 1}, {"5", 1}, {"5", 1}}, {{"5", 3}}},
        {{{"2", 1}, {"2", 1}, {"2", 1}}, {{"2", 3}}},
        {{{"11", 7}}, {{"11", 7}}},
        {{}, {}},
        // Multi-limb factors order by value, not by their low limbs.
        {{{"4294967311", 1}, {"65537", 2}, {"18446744073709551557", 1}, {"65537", 1}},
         {{"65537", 3}, {"4294967311", 1}, {"18446744073709551557", 1}}},
        // The exponent sum is a 16-bit sum.
        {{{"3", 65535}, {"3", 2}}, {{"3", 1}}},
    };
    for (const row& r : rows) {
        factor_list list = make_factor_list(r.in);
        sort_factor_list(list);
        EXPECT_EQ(entries_of(list), r.out) << "input " << show(r.in);
    }
}

// Random lists of every length up to the capacity, drawn from a small pool
// of one- to thirty-limb values so that many entries repeat.
TEST(sort_factor_list, agrees_with_ordered_map)
{
    gmp_reference::operand_source source(7101);
    std::vector<mpz_class> pool;
    for (int i = 0; i < 24; ++i) pool.push_back(source.random_mpz(source.between(1, short_tal_capacity)));
    for (int round = 0; round < 500; ++round) {
        const int count = source.between(0, factor_list_capacity);
        std::vector<entry> in;
        std::map<mpz_class, unsigned> expected;
        for (int i = 0; i < count; ++i) {
            const mpz_class& f = pool[static_cast<std::size_t>(source.between(0, static_cast<int>(pool.size()) - 1))];
            // Exponent 0 is drawn too. The map still creates a key for it, so the sort must keep a
            // factor whose exponents add up to 0.
            const auto e = static_cast<std::uint16_t>(source.between(0, 40));
            in.push_back({f.get_str(), e});
            expected[f] += e;
        }
        std::vector<entry> out;
        for (const auto& [f, e] : expected) out.push_back({f.get_str(), static_cast<std::uint16_t>(e)});
        factor_list list = make_factor_list(in);
        sort_factor_list(list);
        ASSERT_EQ(entries_of(list), out) << "input " << show(in);
    }
}

}  // namespace
