// seqpack: stores the difficult factors of .elf sequences in .alq files.

#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"
#include "seqpack/help_text.h"
#include "seqpack/pack_sequences.h"
#include "tal/prime_table.h"

#ifndef SEQTOOLS_VERSION
#error "SEQTOOLS_VERSION is set by the build"
#endif

namespace {

constexpr std::string_view version_line = "seqpack " SEQTOOLS_VERSION;

// The conventional options, taken only as the sole parameter and spelled
// exactly so; any other single parameter names an .elf file. They come
// before the start-up, so that asking for help or the version neither reads
// nor writes the prime table.
bool answer_option(int argc, char** argv)
{
    if (argc != 2)
        return false;
    const std::string_view parameter = argv[1];
    text_writer& screen = text_writer::screen();
    if (parameter == "-h" || parameter == "--help") {
        show_help();
    } else if (parameter == "--version") {
        screen.write(version_line);
        screen.end_line();
    } else {
        return false;
    }
    screen.flush();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (answer_option(argc, argv))
        return 0;
    tal_init();
    const int code = pack_sequences(std::vector<std::string>(argv + 1, argv + argc));
    text_writer::screen().flush();
    return code;
}
