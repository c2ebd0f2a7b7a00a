/*
 * Fills the shared prime_table at start-up from a file of 16-bit words. The search comes first:
 * when no listed directory has the file, the table is generated by trial division, written to the
 * current directory and then read back like any other. The words read go into a local list and are
 * compared with the table built at compile time, so prime_table ends up holding the computed
 * primes whatever the file contained.
 */
#include "tal/prime_table.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/directory_search.h"
#include "platform/text_file.h"
#include "platform/word_file.h"
#include "tal/channels.h"
#include "tal/prime_runs.h"

using namespace platform;

namespace numbers {

std::array<limb, prime_table_size> prime_table;

// Each entry is joined to the file name as it stands, so it must bring its own trailing slash.
const std::array<std::string_view, prime_dir_count> prime_dirs = {"/kq7/", "./", "../", "/tal/", SEQTOOLS_PRIME_DIR};

namespace {

using prime_list = std::array<limb, prime_table_size>;

constexpr int report_head = 10;  // primes shown from the start of a new table
constexpr int report_tail = 5;   // and from its end

void write_number(text_writer& out, std::uint32_t v) { out.write(std::to_string(v)); }

// Writes the whole of prime_table, so the table must be filled to its full size beforehand.
void write_prime_file(const std::string& path)
{
    word_writer out(path);
    for (limb p : prime_table) {
        out.write_word(p);
    }
    out.close();
}

// Reads the first 13084 bytes of the file; a shorter file ends the program.
prime_list read_prime_file(const std::string& path)
{
    prime_list loaded;
    word_reader in(path);
    for (limb& p : loaded) {
        p = in.read_word();
    }
    in.close();
    return loaded;
}

}  // namespace

void tal_init()
{
    channels[0] = &text_writer::screen();
    channel_count = 1;
    read_prime_table();
}

void read_prime_table()
{
    const std::string path = find_prime_table() + prime_table_file;
    text_writer& screen = text_writer::screen();
    screen.write("Primetable is being read now!    ");
    const prime_list loaded = read_prime_file(path);
    // The primes below 65536 as the library computes them at compile time.
    const prime_list& computed = prime_values;
    // A file of the right size with other numbers would make every trial
    // division wrong without a sign; the computed table is always right.
    const bool damaged = loaded != computed;
    prime_table = damaged ? computed : loaded;
    write_number(screen, prime_table[prime_table_size - 1]);
    screen.end_line();
    if (damaged) {
        screen.write("*** Warning: " + path + " does not hold the primes below 65536; using computed table.");
        screen.end_line();
    }
}

std::string find_prime_table()
{
    for (std::string_view dir : prime_dirs) {
        std::string path(dir);
        path += prime_table_file;
        if (entry_exists(path)) {
            return std::string(dir);
        }
    }
    make_prime_table(prime_table_size);
    write_prime_file(prime_table_file);
    return "";
}

void make_prime_table(int count)
{
    // The report prints the first 10 entries, and the search loop starts with two primes and
    // compares the count only after a candidate, so a count of 2 would be passed over.
    if (count < report_head || count > prime_table_size) {
        tal_precondition_failed("make_prime_table", "count must be 10 .. 6542");
    }
    text_writer& screen = text_writer::screen();
    screen.write("Generating Prime Table");
    screen.end_line();

    prime_table[0] = 2;
    prime_table[1] = 3;
    std::uint32_t found = 2;
    std::uint32_t candidate = 3;
    do {
        candidate += 2;
        // Rounding to nearest never falls below the integer root: 25 gives 5, and 29 (root about
        // 5.39) also gives 5.
        const auto lim = static_cast<std::uint32_t>(std::lround(std::sqrt(static_cast<double>(candidate))));
        bool divisible = false;
        for (std::uint32_t j = 0; j < found; ++j) {
            // For 25 the prime 5 divides and ends the loop; for 29 the loop ends at 7, the first
            // prime above 5, with divisible still false.
            divisible = candidate % prime_table[j] == 0;
            if (divisible || prime_table[j] > lim) {
                break;
            }
        }
        if (!divisible) {
            prime_table[found++] = static_cast<limb>(candidate);
        }
    } while (found != static_cast<std::uint32_t>(count));

    screen.write("Antal = ");
    write_number(screen, found);
    screen.end_line();
    for (int i = 0; i < report_head; ++i) {
        write_number(screen, prime_table[i]);
        screen.write(" ");
    }
    screen.end_line();
    for (int i = count - report_tail; i < count; ++i) {
        write_number(screen, prime_table[i]);
        screen.write(" ");
    }
    screen.end_line();
}

}  // namespace numbers
