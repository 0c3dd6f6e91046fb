// The ledger's texts formatted with ICU: a catalog pattern with its named arguments, and the local
// times, weekdays and dates those arguments carry, each as the language's locale writes them.
//
//   FNoticeTextArguments Args;
//   Args.Minutes = 2;
//   FLedgerMessageFormat::Format(TEXT("de"), Pattern, Args);      // "Heute bleiben noch 2 Minuten."
//   FLedgerMessageFormat::TimeText(TEXT("en"), 21 * 60);          // "9:00 PM"
//
// Each call builds its ICU formatters and allocates: call it when a text changes, never per frame.
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "Strings/String.h"
#include "Time/CalendarDay.h"

struct FNoticeTextArguments
{
    int32 Minutes = 0;
    FString Time;
    FString Weekday;
    FString Date;
};

// Locale: a language tag ("de", "en-GB", "zh-Hans").
struct FLedgerMessageFormat
{
    // A pattern that does not parse gives the pattern itself, with one Warning naming it.
    static FString Format(const FString& Locale, const FString& Pattern, const FNoticeTextArguments& Args);
    static FString TimeText(const FString& Locale, int32 MinutesOfDay);
    // "Montag", "lundi".
    static FString WeekdayText(const FString& Locale, EDayOfWeek Day);
    // The day and month, "1. Februar", "February 1".
    static FString DateText(const FString& Locale, const FCalendarDay& Day);
    // Whether Pattern parses as a MessageFormat pattern; the argument names it uses, or why not.
    static bool Parse(const FString& Pattern, TArray<FString>& OutNames, FString& OutError);
};
