// The exit statuses of ptl-host. After a shutdown signal the status is 128 plus the signal's number
// (FShutdownSignal::GetExitStatus): 130 for SIGINT, 143 for SIGTERM.
#pragma once

#include "CoreTypes.h"

namespace EHostExitStatus
{
enum Type : int32
{
    // quit, end of input, --duration, the end of a script, --help, --version.
    Success = 0,
    // A configuration file, module directory, module library or script that cannot be used, or an event
    // log (--events) that cannot be written, at start-up or later.
    StartupFailed = 1,
    // A bad option or option value.
    BadUsage = 2,
};
} // namespace EHostExitStatus
