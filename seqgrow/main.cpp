// seqgrow: regenerates aliquot sequences from their .alq files into .elf
// text, .log files and summary lines.

#include <string>
#include <string_view>

#include "platform/text_file.h"
#include "seqgrow/help_text.h"
#include "seqgrow/sequence_discovery.h"
#include "seqgrow/trial_division.h"
#include "seqgrow/upper_limit.h"
#include "tal/channels.h"
#include "tal/prime_table.h"

#ifndef SEQTOOLS_VERSION
#error "SEQTOOLS_VERSION is set by the build"
#endif

namespace {

constexpr std::string_view seqstat_file = "seqstat.dat";
constexpr std::string_view version_line = "seqgrow " SEQTOOLS_VERSION;

void write_screen_line(std::string_view text) {
    text_writer& screen = text_writer::screen();
    screen.write(text);
    screen.end_line();
}

// Four parameters: low high mantissa exponent.
void limit_mode(std::string_view low, std::string_view high, std::string_view mantissa, std::string_view exponent,
                text_writer& seqstat) {
    if (!set_upper_limit(mantissa, exponent)) {
        write_screen_line("Illegal parameter");
        return;
    }
    write_screen_line("Sequences expanded to a maximum value of:");
    channel_write("   ");
    tal_write(upper_limit);
    channel_end_line();
    expand_interval(low, high, seqstat);
}

// The conventional options, taken only as the sole parameter and spelled
// exactly so: "-5 10" stays an interval and "--help 10" an illegal one. They
// come before the start-up, so that asking for help or the version neither
// reads nor writes the prime table and leaves seqstat.dat alone.
bool answer_option(int argc, char** argv) {
    if (argc != 2) {
        return false;
    }
    const std::string_view parameter = argv[1];
    if (parameter == "-h" || parameter == "--help") {
        show_help();
    } else if (parameter == "--version") {
        write_screen_line(version_line);
    } else {
        return false;
    }
    text_writer::screen().flush();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (answer_option(argc, argv)) {
        return 0;
    }
    tal_init();
    fill_small_primes(small_prime_count);
    text_writer seqstat{std::string(seqstat_file)};
    set_default_upper_limit();

    const int parameters = argc - 1;
    switch (parameters) {
        case 0:
            expand_all(seqstat);
            break;
        case 1:
            if (argv[1][0] == '?') {
                show_help();
            } else {
                expand_one(argv[1], seqstat);
            }
            break;
        case 2:
            expand_interval(argv[1], argv[2], seqstat);
            break;
        case 3:
            write_screen_line("Illegal number of parameters. Program stopped.");
            break;
        case 4:
            limit_mode(argv[1], argv[2], argv[3], argv[4], seqstat);
            break;
        default:
            // Five or more parameters: nothing is done.
            break;
    }
    seqstat.close();
    text_writer::screen().flush();
    return 0;
}
