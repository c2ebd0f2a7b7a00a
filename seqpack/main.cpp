// seqpack: stores the difficult factors of .elf sequences in .alq files.

#include <string>
#include <vector>

#include "platform/text_file.h"
#include "seqpack/pack_sequences.h"
#include "tal/prime_table.h"

int main(int argc, char** argv)
{
    tal_init();
    pack_sequences(std::vector<std::string>(argv + 1, argv + argc));
    text_writer::screen().flush();
    return 0;
}
