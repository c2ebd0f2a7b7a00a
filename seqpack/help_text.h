#pragma once
// The help text of "seqpack -h" and "seqpack --help".

// Writes the 23 lines of the help text to the screen.
void show_help();
