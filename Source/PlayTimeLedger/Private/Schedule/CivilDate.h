// A proleptic Gregorian date and its day number (days since 1970-01-01), both ways, so a month's first
// day and a week's first day are plain day arithmetic.
//
//   const int64 Day = DayNumberFromDate({2026, 12, 31});  // 20818
//   const FCivilDate Date = DateFromDayNumber(Day - 30);  // 2026-12-01
#pragma once

#include "CoreTypes.h"

struct FCivilDate
{
    int32 Year = 1970;
    int32 Month = 1; // 1 to 12
    int32 Day = 1;   // 1 to the month's length

    friend bool operator==(const FCivilDate&, const FCivilDate&) = default;
};

// Exact for every date whose year fits in int32; Month and Day must be in range.
int64 DayNumberFromDate(const FCivilDate& Date);
FCivilDate DateFromDayNumber(int64 DayNumber);
