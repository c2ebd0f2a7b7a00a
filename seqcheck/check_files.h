#pragma once
// Choosing the .elf files and checking them one after the other.

#include <optional>
#include <string>
#include <vector>

#include "seqcheck/sequence_report.h"
#include "seqcheck/verdict_record.h"

namespace seqcheck {

// Each name as given; a name that names no entry while name + ".elf" does
// stands for that file, as a sequence's base name does for seqpack.
std::vector<std::string> named_files(const std::vector<std::string>& names);

// Every regular file in the current directory whose name ends in ".elf" in
// any letter case, in natural order (directories of such names are left out).
std::vector<std::string> elf_files_here();

// Reads and checks one file, handing each problem to the listing as it is
// found. A file that cannot be read ends the program with the DOS run-time
// error number of the failure.
sequence_report check_elf_file(const std::string& path, const problem_listing& listing = {});

// How the results are written.
struct check_output {
    bool list_all = false;                 // every problem, as found
    std::optional<verdict_format> format;  // records in place of summary lines
    int workers = 1;                       // files checked at once, output in order
};

// Checks the files in turn and writes each one's summary line to the
// screen, with list_all preceded by a line for every problem as it is
// found; with a format, the records instead (TSV after its header line).
// Returns exit_code::success when no file has an error, otherwise
// exit_code::data_fault.
int check_files(const std::vector<std::string>& files, const check_output& output);

}  // namespace seqcheck
