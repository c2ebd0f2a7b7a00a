/*
 * Sets two process-wide signal dispositions, which child processes inherit as well.
 */
#include "platform/write_signals.h"

#include <csignal>

namespace platform {

void refuse_writes_without_signals()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
