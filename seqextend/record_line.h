#pragma once
// One record per extended sequence for scripts (--format=tsv or
// --format=json), in the fields of seqgrow's records
// (formats/sequence_record.h), with endings of its own:
//
//   start           the start value
//   last_index      the index of the last term written
//   digits          its decimal digits
//   largest_index   the index of the largest term written
//   largest_digits  its decimal digits
//   last_term       the last term written (a string in JSON)
//   ending          one, cycle, to_index, digits, time, needs_nfs,
//                   index_limit, limit or unsplit
//   cycle_length    the cycle's length for `cycle`; empty (TSV) or null
//                   (JSON) otherwise
//   stop_index      the index of the last term computed: the term 1, the
//                   repeated or cycle value, the term beyond the limit;
//                   otherwise the last term written

#include <string>

#include "formats/sequence_record.h"
#include "seqextend/extend_sequence.h"

namespace seqextend {

// The record of an extended sequence in the fields of formats/sequence_record.h.
formats::sequence_record record_of(const extension_result& r);

// The record as one line, without line end.
std::string record_line(formats::record_format format, const extension_result& r);

}  // namespace seqextend
