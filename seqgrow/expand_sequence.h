#pragma once
// Regenerating one sequence from its .alq file into <name>.elf, <name>.log
// and a summary line.

#include <string>
#include <string_view>

#include "platform/text_file.h"
#include "seqgrow/elf_replacement.h"
#include "seqgrow/expansion_run.h"

namespace seqgrow {

// Expands the sequence kept in <prefix><entry>, a .alq file found by the
// directory search (the extension in any case). Its base name, the entry
// without the extension, gives the start value and the names of <name>.elf
// and <name>.log, created in the current directory. The summary line is
// written to seqstat and, unless the run asks for records (then the record
// goes to standard output), to the screen, and returned; with
// run.stop_at_cycle a line naming the cycle follows the summary line on the
// screen. A start value that does not fit below 2^short_tal_bits is reported
// and the sequence skipped (empty result).
// A stored factor that does not divide its term, a term with more records
// than a term can have, or an extended record with a limb count out of range
// (reported on stderr with the file and the term), ends the program with
// exit code 1 after the files written so far have been closed.
//
// An old <name>.elf that goes further than the new one and that this run has
// not written itself (`written`) is kept under a backup name first
// (seqgrow/elf_replacement.h); its line on the screen comes before the
// summary line.
std::string expand_sequence(std::string_view prefix, std::string_view entry, platform::text_writer& seqstat,
                            written_elf_files& written, expansion_run& run);

// The entry name without its final ".alq" (in any case).
std::string_view base_name(std::string_view entry);

}  // namespace seqgrow
