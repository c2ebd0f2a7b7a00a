#pragma once
// The help text of "seqgrow ?".

// Writes the 23 lines of the help text to the screen.
void show_help();
