/*
 * Formats a UTC time stamp, a level name and the message into one line on stderr and flushes it at
 * once.
 */
#include "Log/ServerLog.h"

#include "HAL/Mutex.h"

#include <cstdio>
#include <ctime>

namespace
{
// One line at a time on stderr.
FMutex LogMutex;

const char* LevelName(ELogLevel Level)
{
    switch (Level)
    {
    case ELogLevel::Warning:
        return "warning";
    case ELogLevel::Error:
        return "error";
    case ELogLevel::Info:
        break;
    }
    return "info";
}
} // namespace

void ServerLog(ELogLevel Level, const std::string& Message)
{
    const std::time_t Now = std::time(nullptr);
    std::tm Utc{};
    gmtime_r(&Now, &Utc);
    char Stamp[32];
    std::strftime(Stamp, sizeof(Stamp), "%Y-%m-%dT%H:%M:%SZ", &Utc);
    // Held over print and flush; the stamp is taken earlier, so waiting threads may write slightly
    // out of order.
    const FScopedLock Lock(LogMutex);
    std::fprintf(stderr, "%s %s %s\n", Stamp, LevelName(Level), Message.c_str());
    std::fflush(stderr);
}
