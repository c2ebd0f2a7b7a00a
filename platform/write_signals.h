#pragma once
// Writes that the system refuses by a signal: a closed pipe (SIGPIPE) and an
// exceeded file size limit (SIGXFSZ). By default either signal kills the
// program on the spot, without a message and with a temporary left behind;
// ignored, the write fails instead (EPIPE, EFBIG) and takes the documented
// way: run-time error 101 with the file's name, the temporaries removed.

// Ignores both signals for the rest of the run. Called once at start-up.

namespace platform {

void refuse_writes_without_signals();

}  // namespace platform
