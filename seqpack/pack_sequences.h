#pragma once
// The compactor's command line and its choice of .elf files.

#include <string>
#include <string_view>
#include <vector>

namespace seqpack {

// No parameter: every *.elf entry of the current directory whose start value
// lies in 0 .. 100000000. One parameter: the file <name>.elf (or the name
// itself when it ends in ".elf": "276.elf" names 276), without a search.
// Two: every *.elf entry whose start value lies in the interval, both
// inclusive; a bound that is not a signed 32-bit number gives "Illegal
// parameter", more parameters "Illegal number of parameters. Program
// stopped.", and nothing is converted (exit_code::usage). The start value of
// an entry is what its base name (the name without ".elf") stands for
// (formats/sequence_name.h); a name that is no sequence is skipped with a
// line on the screen, and when it was the one parameter the exit code is
// exit_code::not_found. Entries come in natural order, and each <base>.alq
// is written next to its entry.
//
// When lines were left out that should have been stored (elf_to_alq says
// which), the run ends with one line per such file, behind the display
// lines of all files, "   *** 564.elf: 12 lines not stored.", and the exit
// code is exit_code::left_out.
//
// Quiet: no empty line before the files and no running display (the
// messages within it go with it); the lines of files left out and of names
// skipped stay.
//
// With several workers the files of a search are converted on that many
// processes at once, with the screen and every file as with one
// (platform/ordered_jobs.h).
int pack_sequences(const std::vector<std::string>& parameters, bool quiet, int workers = 1);

}  // namespace seqpack
