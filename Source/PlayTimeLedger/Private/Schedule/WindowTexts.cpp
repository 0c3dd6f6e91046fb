#include "Schedule/WindowTexts.h"

#include "Schedule/ClockTime.h"
#include "Schedule/Weekday.h"

namespace
{
FString ClockOf(int64 LocalSeconds)
{
    return FormatClockTime(LocalMinuteOf(LocalSeconds));
}
} // namespace

FString WindowClosedText()
{
    return TEXT("Play is not allowed now.");
}

FString WindowReopensText(const FWindowState& State, int64 LocalNow)
{
    if (!State.NextChange)
    {
        return TEXT("Play is not allowed on any day.");
    }
    const int64 Opens = State.NextChange.GetValue();
    if (LocalDayOf(Opens) <= LocalDayOf(LocalNow) + 1)
    {
        return FString::Printf(TEXT("Play is allowed again at %s."), *ClockOf(Opens));
    }
    return FString::Printf(TEXT("Play is allowed again on %s at %s."), WeekdayName(WeekdayOfDay(LocalDayOf(Opens))),
                           *ClockOf(Opens));
}

FString WindowEndsText(int64 CloseLocal)
{
    return FString::Printf(TEXT("Play time ends at %s."), *ClockOf(CloseLocal));
}
