// FCalendarDay: one day of the proleptic Gregorian calendar, with no time zone of its own, and its
// weekday. Its text form "2026-12-31" is the day key the ledger stores and prints.
//
//   const FCalendarDay Day = FCalendarDay::FromDaysSinceEpoch(20818);   // 2026-12-31
//   Day.GetDayOfWeek() == EDayOfWeek::Thursday;  Day.Next() == FCalendarDay{2027, 1, 1};
//
// Days count from 1970-01-01 (day 0) so that date arithmetic is integer arithmetic. Years run from
// 1 to 9999 in text; the arithmetic itself works far beyond.
#pragma once

#include "CoreTypes.h"
#include "Strings/String.h"

#include <compare>

enum class EDayOfWeek : uint8
{
    Monday,
    Tuesday,
    Wednesday,
    Thursday,
    Friday,
    Saturday,
    Sunday,
};

struct FCalendarDay
{
    int32 Year = 1970;
    int32 Month = 1; // 1 to 12
    int32 Day = 1;   // 1 to the month's length

    static FCalendarDay FromDaysSinceEpoch(int64 Days);
    int64 ToDaysSinceEpoch() const;

    EDayOfWeek GetDayOfWeek() const;
    FCalendarDay Next() const { return FromDaysSinceEpoch(ToDaysSinceEpoch() + 1); }
    FCalendarDay Previous() const { return FromDaysSinceEpoch(ToDaysSinceEpoch() - 1); }

    static int32 DaysInMonth(int32 Year, int32 Month);
    // Month and day within range, year from 1 to 9999.
    bool IsValid() const;

    // "2026-12-31".
    FString ToString() const;
    // Exactly the text form above, a valid day; anything else answers false and leaves OutDay as it is.
    static bool Parse(const TCHAR* Text, FCalendarDay& OutDay);

    auto operator<=>(const FCalendarDay&) const = default;
};
