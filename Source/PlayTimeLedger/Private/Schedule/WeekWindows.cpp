#include "Schedule/WeekWindows.h"

#include "Schedule/ClockTime.h"

#include <algorithm>

FWeekWindows::FWeekWindows()
{
    std::fill(Days, Days + NumDaysOfWeek, FPlayTimeLedgerDayWindows::Any());
}

FWeekWindows FWeekWindows::Resolve(const FPlayTimeLedgerWindowPlan& User, const FPlayTimeLedgerWindowPlan& Defaults)
{
    FWeekWindows Week;
    for (int32 Index = 0; Index < NumDaysOfWeek; ++Index)
    {
        const EDayOfWeek Day = static_cast<EDayOfWeek>(Index);
        TOptional<FPlayTimeLedgerDayWindows> Chosen = User.ForDay(Day);
        if (!Chosen)
        {
            Chosen = Defaults.ForDay(Day);
        }
        if (Chosen)
        {
            Week.SetDay(Day, Chosen.GetValue());
        }
    }
    return Week;
}

// Ranges taken day by day in order of their start are in order of start across days too, because
// every range starts within its own day. Merging them as they come gives the stretches of allowed
// time; the first stretch that ends after the moment decides. The previous day is included for its
// ranges that cross midnight. No closed moment can lie more than a week ahead unless none exists,
// so a stretch that reaches the end of the eighth day means the week is open throughout.
FWindowState FWeekWindows::Evaluate(int64 LocalSeconds) const
{
    const int64 Today = LocalDayOf(LocalSeconds);
    const int64 HorizonEnd = (Today + 8) * SecondsPerDay;
    bool bHaveStretch = false;
    int64 StretchStart = 0;
    int64 StretchEnd = 0;
    auto Decide = [&]() -> FWindowState {
        if (StretchEnd >= HorizonEnd)
        {
            return {EWindowState::Any, {}};
        }
        if (LocalSeconds < StretchStart)
        {
            return {EWindowState::Closed, StretchStart};
        }
        return {EWindowState::Open, StretchEnd};
    };
    for (int64 Day = Today - 1; Day <= Today + 7; ++Day)
    {
        const FPlayTimeLedgerDayWindows& Windows = GetDay(DayOfWeekOf(Day));
        for (int32 Index = 0; Index < Windows.NumRanges(); ++Index)
        {
            const FPlayTimeLedgerDayWindows::FRange& Range = Windows.GetRange(Index);
            const int64 Start = Day * SecondsPerDay + Range.StartMinute * 60;
            const int64 End = Day * SecondsPerDay + Range.EndMinute * 60;
            if (bHaveStretch && Start <= StretchEnd)
            {
                StretchEnd = std::max(StretchEnd, End);
                continue;
            }
            if (bHaveStretch && StretchEnd > LocalSeconds)
            {
                return Decide();
            }
            bHaveStretch = true;
            StretchStart = Start;
            StretchEnd = End;
        }
    }
    if (bHaveStretch && StretchEnd > LocalSeconds)
    {
        return Decide();
    }
    return {EWindowState::Closed, {}};
}
