#pragma once
// Text as a JSON string.

#include <string>
#include <string_view>

namespace seqcheck {

// The text in double quotes, with '"', '\' and the control characters
// escaped. Valid UTF-8 passes as it is; a byte that is not part of a valid
// UTF-8 sequence (a file name in another encoding) is written as the code
// point of the same value, \u0080 to \u00ff, so that the line stays valid.
std::string json_string(std::string_view text);

}  // namespace seqcheck
