// Play windows as they are set: for every day, and per weekday on top. The INI gives one plan
// (AllowedHours, MondayAllowedHours ...), each user may have one of their own; Resolve layers them
// into the week that applies.
//
//   FWindowPlan Defaults;
//   Defaults.Set(FDayWindows::Parse(TEXT("07:00-21:00")).Windows.GetValue(), {});
//   Defaults.Set(FDayWindows::Parse(TEXT("none")).Windows.GetValue(), EWeekday::Monday);
//   const FWeekWindows Week = FWindowPlan::Resolve(UserPlan, Defaults);
#pragma once

#include "Containers/Optional.h"
#include "Schedule/DayWindows.h"
#include "Schedule/WeekWindows.h"
#include "Schedule/Weekday.h"

class FWindowPlan
{
public:
    // With a day, sets that weekday. Without, sets every day and drops the weekdays set before, so
    // the plan then says the same for the whole week.
    void Set(const FDayWindows& Windows, const TOptional<EWeekday>& Day);

    // The weekday's own windows, else the plan's windows for every day, else unset.
    TOptional<FDayWindows> ForDay(EWeekday Day) const;
    const TOptional<FDayWindows>& ForEveryDay() const { return EveryDay; }
    const TOptional<FDayWindows>& ForWeekdayOnly(EWeekday Day) const { return Days[static_cast<int32>(Day)]; }

    // Per weekday: the user's plan, else the defaults, else any hour.
    static FWeekWindows Resolve(const FWindowPlan& User, const FWindowPlan& Defaults);

private:
    TOptional<FDayWindows> EveryDay;
    TOptional<FDayWindows> Days[NumWeekdays];
};
