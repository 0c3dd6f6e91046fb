/*
 * Turns a UTC time into one line with local date, time, offset and calendar day, using the zone
 * offset in force at that moment.
 */
#include "CalendarTimeText.h"

#include "Time/CalendarDay.h"
#include "Time/LocalCalendar.h"

#include <cmath>

namespace
{
constexpr int64 SecondsPerDay = 24 * 3600;

FString FormatOffset(int32 OffsetSeconds)
{
    // The sign is printed separately, so the division works on a positive number: -12600 gives 210
    // minutes and UTC-03:30.
    const int32 Minutes = (OffsetSeconds < 0 ? -OffsetSeconds : OffsetSeconds) / 60;
    return FString::Printf(TEXT("UTC%s%02d:%02d"), OffsetSeconds < 0 ? TEXT("-") : TEXT("+"), Minutes / 60,
                           Minutes % 60);
}
} // namespace

FString FormatCalendarTime(double UtcSeconds, const FLocalCalendar& Calendar)
{
    const int32 OffsetSeconds = Calendar.GetZone().GetUtcOffsetSeconds(UtcSeconds);
    // floor rather than a bare cast, which would turn -0.5 into 0 instead of -1.
    const int64 LocalSeconds = static_cast<int64>(std::floor(UtcSeconds)) + OffsetSeconds;
    // Rounded towards minus infinity, so times before 1970 land on the right day too.
    const int64 Days = LocalSeconds >= 0 ? LocalSeconds / SecondsPerDay : -((-LocalSeconds - 1) / SecondsPerDay) - 1;
    // Stays within 0 to 86399: LocalSeconds -1 gives Days -1 and 86399, which prints as 23:59:59.
    const int64 TimeOfDay = LocalSeconds - Days * SecondsPerDay;
    return FString::Printf(TEXT("%s %02lld:%02lld:%02lld %s, calendar day %s (days start at %s)"),
                           *FCalendarDay::FromDaysSinceEpoch(Days).ToString(), static_cast<long long>(TimeOfDay / 3600),
                           static_cast<long long>(TimeOfDay / 60 % 60), static_cast<long long>(TimeOfDay % 60),
                           *FormatOffset(OffsetSeconds), *Calendar.GetDay(UtcSeconds).ToString(),
                           *FLocalCalendar::TimeOfDayText(Calendar.GetDayStartsAtMinutes()));
}
