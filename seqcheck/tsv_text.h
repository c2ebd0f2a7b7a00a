#pragma once
// Text as one field of a tab-separated line.

#include <string>
#include <string_view>

namespace seqcheck {

// The text with '\' written "\\" and a tab, line feed or carriage return
// written "\t", "\n" or "\r", so that a field never splits its line.
std::string tsv_field(std::string_view text);

}  // namespace seqcheck
