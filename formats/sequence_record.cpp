/*
 * Turns one finished sequence record into a line of text, tab-separated or JSON. record_line picks
 * the layout, and both layouts take the digit count from the length of last_term, so that string
 * must hold nothing but the term's digits.
 */
#include "formats/sequence_record.h"

#include <string>
#include <string_view>

namespace formats {

namespace {

constexpr std::string_view tsv_names =
    "start\tlast_index\tdigits\tlargest_index\tlargest_digits\tlast_term\tending\tcycle_length\tstop_index";

std::string cycle_text(const sequence_record& r, std::string_view none)
{
    return r.cycle_length == 0 ? std::string(none) : std::to_string(r.cycle_length);
}

std::string tsv_line(const sequence_record& r)
{
    std::string line;
    // The order must match the names in tsv_names, since a column is known only by its position.
    for (const std::string& field : {r.start, std::to_string(r.last_index), std::to_string(r.last_term.size()),
                                     std::to_string(r.largest_index), std::to_string(r.largest_digits), r.last_term,
                                     std::string(r.ending), cycle_text(r, ""), std::to_string(r.stop_index)}) {
        // Relies on start not being empty. An empty cycle length still keeps its column: ending
        // "limit" with stop index 12 gives "limit", two tabs and "12".
        if (!line.empty()) line += '\t';
        line += field;
    }
    return line;
}

// Every value is digits or one of the endings' names: nothing to escape.
std::string json_line(const sequence_record& r)
{
    // start goes out as a bare number; last_term is quoted, so readers that hold numbers as
    // doubles do not round a long term.
    return "{\"start\": " + r.start + ", \"last_index\": " + std::to_string(r.last_index) +
           ", \"digits\": " + std::to_string(r.last_term.size()) +
           ", \"largest_index\": " + std::to_string(r.largest_index) +
           ", \"largest_digits\": " + std::to_string(r.largest_digits) + ", \"last_term\": \"" + r.last_term +
           "\", \"ending\": \"" + std::string(r.ending) + "\", \"cycle_length\": " + cycle_text(r, "null") +
           ", \"stop_index\": " + std::to_string(r.stop_index) + "}";
}

}  // namespace

std::optional<record_format> read_record_format(std::string_view value)
{
    // The match is exact: "TSV" gives nullopt.
    if (value == "tsv") return record_format::tsv;
    if (value == "json") return record_format::json;
    return std::nullopt;
}

std::string_view tsv_header() { return tsv_names; }

std::string record_line(record_format format, const sequence_record& record)
{
    return format == record_format::tsv ? tsv_line(record) : json_line(record);
}

}  // namespace formats
