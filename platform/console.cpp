#include "platform/console.h"

#include <unistd.h>

bool screen_is_terminal()
{
    return ::isatty(1) == 1;
}
