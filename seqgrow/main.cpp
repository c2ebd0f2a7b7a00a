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

namespace {

constexpr std::string_view seqstat_file = "seqstat.dat";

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

}  // namespace

int main(int argc, char** argv) {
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
