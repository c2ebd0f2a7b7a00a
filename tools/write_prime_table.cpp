// Writes primetab.bin (the 6542 primes below 65536 as 16-bit little-endian
// words) to the path given, so that an installation carries the table and
// the programs never have to generate it.

#include <cstdio>

#include "platform/word_file.h"
#include "tal/prime_table.h"

using namespace platform;
using namespace numbers;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_prime_table FILE\n");
        return 64;
    }
    make_prime_table(prime_table_size);
    word_writer out(argv[1]);
    for (limb p : prime_table) {
        out.write_word(p);
    }
    out.close();
    return 0;
}
