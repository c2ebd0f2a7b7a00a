#pragma once
// The compactor's command line and its choice of .elf files.

#include <string>
#include <vector>

// No parameter: every *.elf entry of the current directory whose start value
// lies in 0 .. 100000000. One parameter: the file <name>.elf, whatever the
// name, without a search. Two or more: every *.elf entry whose start value
// lies in the interval of the first two, both inclusive; a bound that is not
// a signed 32-bit number gives "Illegal parameter" and nothing is converted.
// The start value of an entry is its base name (the name without ".elf")
// read as a number; a name that is not a number counts as 0. Entries come in
// natural order, and each <base>.alq is written next to its entry.
void pack_sequences(const std::vector<std::string>& parameters);
