/*
 * Keeps windows for every day with optional weekday entries on top, and answers a lookup from the
 * weekday first.
 */
#include "Schedule/WindowPlan.h"

void FWindowPlan::Set(const FDayWindows& Windows, const TOptional<EDayOfWeek>& Day)
{
    if (Day)
    {
        Days[static_cast<int32>(Day.GetValue())] = Windows;
        return;
    }
    EveryDay = Windows;
    for (TOptional<FDayWindows>& Weekday : Days)
    {
        Weekday.Reset();
    }
}

TOptional<FDayWindows> FWindowPlan::ForDay(EDayOfWeek Day) const
{
    const TOptional<FDayWindows>& Own = Days[static_cast<int32>(Day)];
    return Own ? Own : EveryDay;
}

bool FWindowPlan::IsEmpty() const
{
    for (const TOptional<FDayWindows>& Weekday : Days)
    {
        // Tests whether an entry is present, not whether it allows any hours: a weekday set to
        // "none" still makes the plan non-empty.
        if (Weekday)
        {
            return false;
        }
    }
    return !EveryDay;
}

bool operator==(const FWindowPlan& A, const FWindowPlan& B)
{
    for (int32 Index = 0; Index < 7; ++Index)
    {
        // A weekday entry equal to EveryDay still differs from an unset one.
        if (!(A.Days[Index] == B.Days[Index]))
        {
            return false;
        }
    }
    return A.EveryDay == B.EveryDay;
}
