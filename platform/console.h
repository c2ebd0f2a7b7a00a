#pragma once
// The console beyond plain text output.

// Whether standard output is a terminal (then a running display may update
// in place with a carriage-return redraw).
bool screen_is_terminal();
