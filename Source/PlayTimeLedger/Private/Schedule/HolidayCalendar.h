// Holidays read from an iCalendar text (the format families and schools publish holidays in): every
// all-day event is a holiday, each day from its start to the day before its end. Timed events are
// not holidays, and a recurring event counts on its first days only.
//
//   const FHolidayCalendarParse Parsed = ParseHolidayCalendar(Utf8Text);
//   if (Parsed.ErrorLine) { ...one Warning naming the line; no holidays... }
#pragma once

#include "Containers/Array.h"
#include "Containers/Optional.h"
#include "CoreTypes.h"
#include "Strings/String.h"
#include "Time/CalendarDay.h"

struct FHolidayCalendarParse
{
    // Sorted, each day once; empty when the text did not read.
    TArray<FCalendarDay> Days;
    // The first line the parser could not read (from 1), and why.
    TOptional<int32> ErrorLine;
    FString Error;
};

// Bounds a hostile file: at most this many holidays, and an event of at most a year.
inline constexpr int32 MaxHolidays = 4000;
inline constexpr int32 MaxHolidayEventDays = 366;

FHolidayCalendarParse ParseHolidayCalendar(const char* Utf8Text);

// Whether Day is in Days (sorted, as ParseHolidayCalendar gives them).
bool IsHoliday(const TArray<FCalendarDay>& Days, const FCalendarDay& Day);
