/*
 * Copies the text byte by byte in one pass, so a written escape is never escaped again; UTF-8
 * bytes pass through unchanged.
 */
#include "seqcheck/tsv_text.h"

namespace seqcheck {

std::string tsv_field(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace seqcheck
