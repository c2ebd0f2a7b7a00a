#include "seqextend/record_line.h"

#include <initializer_list>

namespace {

constexpr std::string_view tsv_names =
    "start\tlast_index\tdigits\tlargest_index\tlargest_digits\tlast_term\tending\tcycle_length\tstop_index";

std::string cycle_text(const extension_result& r, std::string_view none) {
    return r.cycle_length == 0 ? std::string(none) : std::to_string(r.cycle_length);
}

std::string tsv_line(const extension_result& r) {
    std::string line;
    for (const std::string& field :
         {r.start, std::to_string(r.last_index), std::to_string(r.digits), std::to_string(r.largest_index),
          std::to_string(r.largest_digits), r.last_term, r.ending, cycle_text(r, ""), std::to_string(r.stop_index)}) {
        if (!line.empty()) line += '\t';
        line += field;
    }
    return line;
}

// Every value is digits or one of the endings' names: nothing to escape.
std::string json_line(const extension_result& r) {
    std::string line = "{\"start\": ";
    line += r.start;
    line += ", \"last_index\": " + std::to_string(r.last_index);
    line += ", \"digits\": " + std::to_string(r.digits);
    line += ", \"largest_index\": " + std::to_string(r.largest_index);
    line += ", \"largest_digits\": " + std::to_string(r.largest_digits);
    line += ", \"last_term\": \"" + r.last_term;
    line += "\", \"ending\": \"" + r.ending;
    line += "\", \"cycle_length\": " + cycle_text(r, "null");
    line += ", \"stop_index\": " + std::to_string(r.stop_index);
    line += '}';
    return line;
}

}  // namespace

std::optional<record_format> read_record_format(std::string_view value) {
    if (value == "tsv") return record_format::tsv;
    if (value == "json") return record_format::json;
    return std::nullopt;
}

std::string_view tsv_header() { return tsv_names; }

std::string record_line(record_format format, const extension_result& r) {
    return format == record_format::tsv ? tsv_line(r) : json_line(r);
}
