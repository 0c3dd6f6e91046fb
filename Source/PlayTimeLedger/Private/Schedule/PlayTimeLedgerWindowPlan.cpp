/*
 * Holds play windows in two layers, one for every day and one per weekday, with the weekday's own
 * entry winning on lookup. Setting every day clears the weekdays, so weekday entries must be set
 * after it.
 */
#include "PlayTimeLedgerWindowPlan.h"

void FPlayTimeLedgerWindowPlan::Set(const FPlayTimeLedgerDayWindows& Windows, const TOptional<EDayOfWeek>& Day)
{
    if (Day)
    {
        Days[static_cast<int32>(Day.GetValue())] = Windows;
        return;
    }
    EveryDay = Windows;
    for (TOptional<FPlayTimeLedgerDayWindows>& Weekday : Days)
    {
        Weekday.Reset();
    }
}

TOptional<FPlayTimeLedgerDayWindows> FPlayTimeLedgerWindowPlan::ForDay(EDayOfWeek Day) const
{
    const TOptional<FPlayTimeLedgerDayWindows>& Own = Days[static_cast<int32>(Day)];
    return Own ? Own : EveryDay;
}

bool FPlayTimeLedgerWindowPlan::operator==(const FPlayTimeLedgerWindowPlan& Other) const
{
    for (int32 Index = 0; Index < 7; ++Index)
    {
        // Compares the layers, not the resulting week.
        if (!(Days[Index] == Other.Days[Index]))
        {
            return false;
        }
    }
    return EveryDay == Other.EveryDay;
}
