#pragma once
// The console beyond plain text output.

#include <string>

// Whether standard output is a terminal (then a running display may update
// in place with a carriage-return redraw).
bool screen_is_terminal();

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
    int saved_screen_ = -1;
};
