#pragma once
// The help text of "seqgrow ?", "seqgrow -h" and "seqgrow --help".

// Writes the 23 lines of the help text to the screen.
void show_help();
