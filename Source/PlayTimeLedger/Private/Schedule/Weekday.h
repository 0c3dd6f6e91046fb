// The seven weekdays, counted from Monday, and the calendar arithmetic the play windows and the
// week's budget need: the weekday of a day number, a weekday's name and reading one back.
//
//   const EWeekday Day = WeekdayOfDay(DayNumber);          // day 0 is 1970-01-01, a Thursday
//   TOptional<EWeekday> Start = ParseWeekday(TEXT("sunday"));
#pragma once

#include "Containers/Optional.h"
#include "CoreTypes.h"

enum class EWeekday : uint8
{
    Monday,
    Tuesday,
    Wednesday,
    Thursday,
    Friday,
    Saturday,
    Sunday,
};

inline constexpr int32 NumWeekdays = 7;

// Days are counted from 1970-01-01 and may be negative.
EWeekday WeekdayOfDay(int64 DayNumber);
// "Monday" ... "Sunday".
const TCHAR* WeekdayName(EWeekday Day);
// A full English weekday name, any letter case; anything else is unset.
TOptional<EWeekday> ParseWeekday(const TCHAR* Text);
