#pragma once
// One record per sequence, for scripts (--format=tsv or
// --format=json): the summary line's values as named fields, with how the
// sequence ended.
//
//   start           the start value
//   last_index      the summary line's index column
//   digits          the decimal digits of last_term
//   largest_index   the index of the summary's largest block; when the block
//   largest_digits  is blank (the last term is the largest), last_index and
//                   digits
//   last_term       the summary line's last column (a string in JSON)
//   ending          one, cycle, limit, index_limit or not_factorable
//   cycle_length    the length of the cycle for `cycle`; empty (TSV) or
//                   null (JSON) otherwise
//   stop_index      the index of the last term computed, that of the last
//                   .log line (the term 1, the cycle's repeated term, the
//                   term at or above the limit, 65536 for index_limit; for
//                   not_factorable the term that could not be factored)

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace formats {

enum class record_format { tsv, json };

// The format named by an option's value: "tsv" or "json".
std::optional<record_format> read_record_format(std::string_view value);

struct sequence_record {
    std::string start;
    std::uint32_t last_index = 0;
    std::uint32_t largest_index = 0;
    std::size_t largest_digits = 0;
    std::string last_term;
    std::string_view ending;
    std::uint32_t cycle_length = 0;  // 0: the sequence did not end in a cycle
    std::uint32_t stop_index = 0;
};

// The TSV header line, the field names; JSON Lines have none.
std::string_view tsv_header();

// The record as one line, without line end.
std::string record_line(record_format format, const sequence_record& record);

}  // namespace formats
