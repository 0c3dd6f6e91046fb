// Weekdays as words: the name of each, and reading one back from an INI value or a console word.
//
//   TOptional<EDayOfWeek> Start = ParseDayOfWeek(TEXT("sunday"));  // EDayOfWeek::Sunday
//   DayOfWeekName(EDayOfWeek::Monday);                              // "Monday"
#pragma once

#include "Containers/Optional.h"
#include "CoreTypes.h"
#include "Time/CalendarDay.h"

inline constexpr int32 NumDaysOfWeek = 7;

// "Monday" ... "Sunday".
const TCHAR* DayOfWeekName(EDayOfWeek Day);
// A full English weekday name, any letter case; anything else is unset.
TOptional<EDayOfWeek> ParseDayOfWeek(const TCHAR* Text);
// The weekday of a day counted from 1970-01-01.
inline EDayOfWeek DayOfWeekOf(int64 DaysSinceEpoch)
{
    // Day 0 was a Thursday; as FCalendarDay::GetDayOfWeek, without the round trip through a date.
    const int64 Shifted = DaysSinceEpoch + 3;
    const int64 Remainder = Shifted % NumDaysOfWeek;
    return static_cast<EDayOfWeek>(Remainder < 0 ? Remainder + NumDaysOfWeek : Remainder);
}
