#include "Rules/ChildDay.h"

#include "Time/TimeZone.h"

FLocalCalendar CalendarOf(const FChildLimits& Limits)
{
    FTimeZone Zone = FTimeZone::FixedOffset(0);
    (void)FTimeZone::FromName(FString::FromUtf8(Limits.Zone.c_str(), static_cast<int32>(Limits.Zone.size())), Zone);
    return FLocalCalendar(Zone, Limits.DayStartsAtMinutes);
}

FCalendarDay TodayOf(const FChildLimits& Limits, double UtcNow)
{
    return CalendarOf(Limits).GetDay(UtcNow);
}

std::string DayText(const FCalendarDay& Day)
{
    return Day.ToString().ToUtf8().Get();
}

std::optional<FCalendarDay> ParseDayText(const std::string& Text)
{
    FCalendarDay Day;
    if (Text.size() != 10 || !FCalendarDay::Parse(*FString::FromUtf8(Text.c_str(), 10), Day))
    {
        return std::nullopt;
    }
    return Day;
}

std::optional<int> BudgetOn(const FChildLimits& Limits, const FCalendarDay& Day)
{
    const std::optional<int>& Own = Limits.Budgets.Weekday[static_cast<int>(Day.GetDayOfWeek())];
    return Own ? Own : Limits.Budgets.EveryDay;
}
