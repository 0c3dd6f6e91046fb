#include "Schedule/WindowPlan.h"

void FWindowPlan::Set(const FDayWindows& Windows, const TOptional<EWeekday>& Day)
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

TOptional<FDayWindows> FWindowPlan::ForDay(EWeekday Day) const
{
    const TOptional<FDayWindows>& Own = Days[static_cast<int32>(Day)];
    return Own ? Own : EveryDay;
}

FWeekWindows FWindowPlan::Resolve(const FWindowPlan& User, const FWindowPlan& Defaults)
{
    FWeekWindows Week;
    for (int32 Index = 0; Index < NumWeekdays; ++Index)
    {
        const EWeekday Day = static_cast<EWeekday>(Index);
        TOptional<FDayWindows> Chosen = User.ForDay(Day);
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
