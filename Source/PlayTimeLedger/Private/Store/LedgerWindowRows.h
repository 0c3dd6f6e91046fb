// FLedgerWindowRows: how every store keeps a user's play windows: one row per day that is set, its
// key "All" for every day or the weekday's name, its hours as the console writes them. Rows must be
// read back with "All" first, since setting every day drops the weekdays set before. Header only, so
// the PostgreSQL store's library shares it with the SQLite store.
//
//   FLedgerWindowRows::ForEach(Settings.Windows, [&](const FString& Day, const FString& Hours) { ...insert... });
//   FLedgerWindowRows::Read(DayColumn, HoursColumn, Settings.Windows);
#pragma once

#include "PlayTimeLedgerWindowPlan.h"
#include "Schedule/Weekday.h"
#include "Strings/String.h"

struct FLedgerWindowRows
{
    // The key of the row for every day.
    static const TCHAR* EveryDayKey() { return TEXT("All"); }

    // Calls Row(Day, Hours) for every day of the plan that is set, every day first.
    template <typename RowType> static void ForEach(const FPlayTimeLedgerWindowPlan& Plan, RowType&& Row)
    {
        if (Plan.ForEveryDay())
        {
            Row(FString(EveryDayKey()), Plan.ForEveryDay()->ToString());
        }
        for (int32 Index = 0; Index < NumDaysOfWeek; ++Index)
        {
            const EDayOfWeek Day = static_cast<EDayOfWeek>(Index);
            if (Plan.ForWeekdayOnly(Day))
            {
                Row(FString(DayOfWeekName(Day)), Plan.ForWeekdayOnly(Day)->ToString());
            }
        }
    }

    // Sets one stored row into Plan; a row whose day or hours do not read (edited by hand) is skipped.
    static void Read(const FString& Day, const FString& Hours, FPlayTimeLedgerWindowPlan& Plan)
    {
        const FPlayTimeLedgerDayWindowsParse Parsed = FPlayTimeLedgerDayWindows::Parse(Hours);
        const TOptional<EDayOfWeek> Weekday = ParseDayOfWeek(*Day);
        if (Parsed.Windows && (Weekday || Day == EveryDayKey()))
        {
            Plan.Set(Parsed.Windows.GetValue(), Weekday);
        }
    }
};
