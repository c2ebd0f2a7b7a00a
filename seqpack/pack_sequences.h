#pragma once
// The compactor's command line and its choice of .elf files.

#include <string>
#include <string_view>
#include <vector>

// The run went on but left lines out of the .alq files.
constexpr int exit_lines_not_stored = 65;

// No parameter: every *.elf entry of the current directory whose start value
// lies in 0 .. 100000000. One parameter: the file <name>.elf, whatever the
// name, without a search. Two or more: every *.elf entry whose start value
// lies in the interval of the first two, both inclusive; a bound that is not
// a signed 32-bit number gives "Illegal parameter" and nothing is converted.
// The start value of an entry is its base name (the name without ".elf")
// read as a number; a name that is not a number counts as 0. Entries come in
// natural order, and each <base>.alq is written next to its entry.
//
// When lines were left out that should have been stored (elf_to_alq says
// which), the run ends with one line per such file, behind the display
// lines of all files, "   *** 564.elf: 12 lines not stored.", and the exit
// code is exit_lines_not_stored; otherwise it is 0, "Illegal parameter"
// included.
int pack_sequences(const std::vector<std::string>& parameters);
