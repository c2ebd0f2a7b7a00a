#pragma once
// Text for XML documents: names come from file names and titles from the
// command line, so they may hold any bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace seqplot {

// Escapes text for element content and for attribute values in double or
// single quotes: & < > " ' become entities. Bytes that XML 1.0 does not
// allow (control characters other than tab, LF and CR; bytes that are not
// part of well-formed UTF-8) become U+FFFD, so the document stays
// well-formed whatever the text holds.
std::string xml_escape(std::string_view text);

// The same text with only the bytes that are no well-formed character
// replaced (for renderers that need UTF-8 but know no entities).
std::string well_formed_text(std::string_view text);

// The text cut to at most `most` characters (UTF-8 sequences counted as
// one), with "…" as the last of them when it was cut.
std::string shorten_text(std::string_view text, std::size_t most);

}  // namespace seqplot
