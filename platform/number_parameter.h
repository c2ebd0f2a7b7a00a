#pragma once
// Reading a command-line parameter or a base name as a signed 32-bit number.

#include <cstdint>
#include <string_view>

namespace platform {

// Reads text as a signed 32-bit number: leading blanks are skipped; then an
// optional '+' or '-'; then either decimal digits of value at most 2147483647,
// or '$' and 1 to 8 hexadecimal digits taken as a 32-bit pattern (so
// "$FFFFFFFF" is -1); a '-' negates the value; nothing may follow. Returns
// false, value unchanged, for empty text, a stray character or a value out of
// range. "-2147483648" fails: its decimal magnitude exceeds 2147483647
// ("-$80000000" reads it).
bool read_number_parameter(std::string_view text, std::int32_t& value);

}  // namespace platform
