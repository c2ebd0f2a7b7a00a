#pragma once
// One record per extended sequence for scripts (--format=tsv or
// --format=json), with the field names that seqgrow's records use:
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

#include <optional>
#include <string>
#include <string_view>

#include "seqextend/extend_sequence.h"

enum class record_format { tsv, json };

std::optional<record_format> read_record_format(std::string_view value);
std::string_view tsv_header();
// The record as one line, without line end.
std::string record_line(record_format format, const extension_result& r);
