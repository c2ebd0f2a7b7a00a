#pragma once
// The console beyond plain text output.

#include <string>
#include <string_view>

#include "platform/owned_descriptor.h"

namespace platform {

// Whether standard output is a terminal (then a running display may update
// in place with a carriage-return redraw).
bool screen_is_terminal();

// Whether standard error is a terminal (then a progress line may be drawn
// there and erased again).
bool error_stream_is_terminal();

// Writes `text` to standard error at once, beside the buffered streams and
// without a lock: a line drawn by a thread of its own while the program
// forks. Whether all of it was written.
bool write_error_stream_now(std::string_view text);

// The system's device that takes whatever is written to it and keeps
// nothing: a text_writer on it is a display that shows nothing.
std::string discarding_device();

// While it lives, what is written to standard output is discarded: a quiet
// run keeps the start-up banners of the library off the screen. Standard
// error is left as it is. The screen is flushed when it begins and ends, so
// that nothing written before or after is lost.
class muted_screen {
public:
    muted_screen();
    ~muted_screen();
    muted_screen(const muted_screen&) = delete;
    muted_screen& operator=(const muted_screen&) = delete;

private:
    owned_descriptor saved_screen_;
};

// While it lives, standard output carries records and nothing else: what the
// program writes to the screen (messages, warnings) goes to standard error,
// and write_record_line writes one line, with an LF, to standard output as
// it was. A script that reads the records reads no message among them. A
// failed write ends the program with run-time error 101 naming standard
// output.
class records_on_screen {
public:
    records_on_screen();
    ~records_on_screen();
    records_on_screen(const records_on_screen&) = delete;
    records_on_screen& operator=(const records_on_screen&) = delete;

    void write_record_line(std::string_view line);
    // Record text as it stands (whole lines that another process wrote).
    void write_record_bytes(std::string_view bytes);
    // From now on the records go to `fd` (in a job of a parallel run: to
    // the run, which passes them on in order).
    void send_records_to(int fd);

private:
    owned_descriptor saved_screen_;
};

}  // namespace platform
