#pragma once
// The running display of a conversion: "<name> : " and, behind it, the
// offset of the line being converted.
//
// On a terminal every offset is drawn in place by a carriage-return redraw.
// Elsewhere (a pipe, a file) no control codes are written: the display is
// written once, with its final value, when the line is ended. A message
// always gets a line of its own; the display line before it is written as it
// stood, and the next offset starts a fresh "<name> : " line.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_file.h"

class index_display {
public:
    index_display(text_writer& screen, bool terminal);

    // Begins the line of one file: "<name> : ", no line end.
    void begin(std::string_view name);
    // Shows the offset of the line being converted.
    void show(std::uint16_t offset);
    // Frees the screen line for a message: a line holding the display (or
    // only "<name> : ") is completed and ended.
    void begin_message();
    // Writes one whole message line.
    void message(std::string_view text);
    // Ends the file's line: the display's final value, then the line end.
    // After a message with no offset shown since, there is nothing to end.
    void end();

private:
    void write_prefix();
    void write_pending();
    void end_open_line();

    text_writer& screen_;
    bool terminal_;
    std::string name_;
    bool line_open_ = false;   // the screen line holds "<name> : ..."
    bool has_pending_ = false;  // an offset not yet written (not a terminal)
    std::uint16_t pending_ = 0;
};
