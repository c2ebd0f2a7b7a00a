#pragma once
// Where the whole records of a .alq file end (the layout is described in
// formats/alq_reader.h). A run that was killed while it appended may leave
// a record cut short, or a stray byte, at the end; only the end can be torn,
// since the file only ever grows by appends.

#include <cstdint>
#include <string_view>

namespace seqextend {

struct alq_tail {
    // The length of the whole records, in bytes.
    std::uint64_t whole_bytes = 0;
    // An extended record with a limb count out of range was met: the file
    // is damaged, not torn, and whole_bytes stops in front of it.
    bool damaged = false;
};

alq_tail find_alq_tail(std::string_view bytes);

}  // namespace seqextend
