/*
 * Adds the running game seconds to a fixed UTC start and prints such a time as ISO text.
 */
#include "EventCalendarTime.h"

#include "Time/PlatformTime.h"

#include <cmath>
#include <ctime>

namespace
{
// 2026-12-31T18:00:00Z.
constexpr double ScriptStartUtcSeconds = 1798740000.0;
} // namespace

double GetEventUtcSeconds()
{
    return ScriptStartUtcSeconds + FPlatformTime::Seconds();
}

FString FormatUtcTime(double UtcSeconds)
{
    // Floor, not a plain cast, which rounds toward zero: -0.5 must become -1.
    const std::time_t Whole = static_cast<std::time_t>(std::floor(UtcSeconds));
    std::tm Calendar = {};
    gmtime_r(&Whole, &Calendar);
    return FString::Printf(TEXT("%04d-%02d-%02dT%02d:%02d:%02dZ"), Calendar.tm_year + 1900, Calendar.tm_mon + 1,
                           Calendar.tm_mday, Calendar.tm_hour, Calendar.tm_min, Calendar.tm_sec);
}
