// Times of day as minutes after midnight, read from and written as "HH:MM" text; 24:00 is the end
// of the day and only ever the end of a range.
//
//   FString Error;
//   TOptional<int32> Minute = ParseClockTime(TEXT("21:30"), 5, Error); // 1290
#pragma once

#include "Containers/Optional.h"
#include "CoreTypes.h"
#include "Strings/String.h"

inline constexpr int32 MinutesPerDay = 24 * 60;
inline constexpr int64 SecondsPerDay = 24 * 60 * 60;

// Reads exactly Count code units: one or two hour digits, ':', two minute digits, from 00:00 to
// 24:00. Unset, with a reason in OutError, for anything else.
TOptional<int32> ParseClockTime(const TCHAR* Text, int32 Count, FString& OutError);
// Local seconds count from 1970-01-01 00:00 of the local calendar; these split them into the day
// (days since 1970-01-01, negative before) and the minute of that day.
int64 LocalDayOf(int64 LocalSeconds);
int32 LocalMinuteOf(int64 LocalSeconds);
