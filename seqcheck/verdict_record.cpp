/*
 * Turns a report into one line of TSV or JSON. fields_of lays the values out once, in output
 * order, and tsv_line and json_line both walk that table, so the two formats differ in quoting and
 * in how a missing value looks, not in content. A missing value is an empty optional from the
 * small helpers, kept apart from an empty text.
 */
#include "seqcheck/verdict_record.h"

#include <array>
#include <cstddef>
#include <string>

#include "seqcheck/json_text.h"
#include "seqcheck/report_text.h"
#include "seqcheck/tsv_text.h"

using namespace numbers;

namespace seqcheck {

namespace {

// An index of up to this many digits is a JSON number that every reader
// holds exactly in 64 bits.
constexpr std::size_t largest_index_digits = 19;

// Matters to JSON only, where a number is written bare and a text quoted and escaped.
enum class value_kind { number, text };

// One field: its value, or none (empty in TSV, null in JSON).
struct field {
    // Views a string literal in fields_of, so it stays valid as long as the record does.
    std::string_view name;
    value_kind kind;
    std::optional<std::string> value;
};

// Must match the rows in fields_of: one row too many does not compile, one too few leaves a last
// field without a name.
constexpr std::size_t field_count = 14;
using record = std::array<field, field_count>;

std::optional<std::string> number(std::size_t n) { return std::to_string(n); }

// A present but empty text still counts as a value: JSON shows it as "" and an absent one as null,
// while TSV leaves both empty.
std::optional<std::string> optional_text(bool present, const std::string& text)
{
    if (!present) return std::nullopt;
    return text;
}

std::optional<std::string> optional_line(const check_problem& p)
{
    // Lines count from 1, so 0 marks that there was no such problem.
    if (p.line == 0) return std::nullopt;
    return std::to_string(p.line);
}

// The index without leading zeros; none when there is none or it is longer
// than a 64-bit number holds.
std::optional<std::string> index_value(const std::string& digits)
{
    if (digits.empty()) return std::nullopt;
    const std::size_t first = digits.find_first_not_of('0');
    // Zeros alone, such as "000", give "0" rather than an empty text.
    if (first == std::string::npos) return std::string("0");
    // Only the digits after the leading zeros count; 19 nines are still below 2^64, about 1.8 *
    // 10^19.
    if (digits.size() - first > largest_index_digits) return std::nullopt;
    return digits.substr(first);
}

record fields_of(std::string_view file, const sequence_report& r)
{
    return {{
        {"file", value_kind::text, std::string(file)},
        {"verdict", value_kind::text, std::string(r.ok() ? "ok" : "error")},
        {"lines", value_kind::number, number(r.lines)},
        {"terms", value_kind::number, number(r.terms)},
        {"last_index", value_kind::number, index_value(r.last_index)},
        {"digits", value_kind::number, number(r.digits)},
        {"ending", value_kind::text, std::string(ending_name(r.ending))},
        {"cycle_value", value_kind::text, optional_text(r.ending == sequence_ending::cycle, r.cycle_value)},
        {"errors", value_kind::number, number(r.errors)},
        {"warnings", value_kind::number, number(r.warnings)},
        {"error_line", value_kind::number, optional_line(r.first_error)},
        {"error", value_kind::text, optional_text(r.first_error.line != 0, r.first_error.text)},
        {"warning_line", value_kind::number, optional_line(r.first_warning)},
        {"warning", value_kind::text, optional_text(r.first_warning.line != 0, r.first_warning.text)},
    }};
}

std::string tsv_line(const record& fields)
{
    std::string line;
    for (const field& f : fields) {
        // Comparing addresses picks out the first field, so tabs stand only between fields and
        // empty ones keep their column.
        if (&f != &fields.front()) line += '\t';
        if (f.value) line += tsv_field(*f.value);
    }
    return line;
}

std::string json_line(const record& fields)
{
    std::string line = "{";
    for (const field& f : fields) {
        if (&f != &fields.front()) line += ", ";
        line += json_string(f.name);
        line += ": ";
        // Tested before the kind, since a field of either kind may lack a value.
        if (!f.value)
            line += "null";
        else if (f.kind == value_kind::number)
            line += *f.value;
        else
            line += json_string(*f.value);
    }
    line += '}';
    return line;
}

}  // namespace

std::optional<verdict_format> read_verdict_format(std::string_view value)
{
    if (value == "tsv") return verdict_format::tsv;
    if (value == "json") return verdict_format::json;
    return std::nullopt;
}

std::string_view verdict_tsv_header()
{
    // Not derived from fields_of: a field added, renamed or moved there needs the same change
    // here, or values land under the wrong names.
    return "file\tverdict\tlines\tterms\tlast_index\tdigits\tending\tcycle_value\terrors\twarnings\terror_line\terror"
           "\twarning_line\twarning";
}

std::string verdict_line(verdict_format format, std::string_view file, const sequence_report& report)
{
    const record fields = fields_of(file, report);
    return format == verdict_format::tsv ? tsv_line(fields) : json_line(fields);
}

}  // namespace seqcheck
