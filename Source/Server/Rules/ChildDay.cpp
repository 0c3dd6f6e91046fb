/*
 * Translates a child's stored limits into the ledger's calendar and day rules, so that days and
 * budgets are worked out by the ledger's code. Both are built afresh from the limits on each call,
 * and nothing is cached.
 */
#include "Rules/ChildDay.h"

#include "Time/TimeZone.h"

FLocalCalendar CalendarOf(const FChildLimits& Limits)
{
    // Starts as UTC because the result of FromName is ignored: an unknown name leaves this
    // fallback in use.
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
    // The length is checked first, so "2027-1-2", with 8 characters, is refused before it reaches
    // Parse.
    if (Text.size() != 10 || !FCalendarDay::Parse(*FString::FromUtf8(Text.c_str(), 10), Day))
    {
        return std::nullopt;
    }
    return Day;
}

namespace
{
TOptional<int32> ToOptional(const std::optional<int>& Minutes)
{
    return Minutes ? TOptional<int32>(*Minutes) : TOptional<int32>();
}
} // namespace

FDayRules RulesOf(const FChildLimits& Limits)
{
    // The child's limits are the family's own, so they stand where the INI's would on a device.
    FPlayTimeLedgerSettings Config;
    Config.DailyMinutes = ToOptional(Limits.Budgets.EveryDay);
    for (int32 Index = 0; Index < NumDaysOfWeek; ++Index)
    {
        Config.WeekdayMinutes[Index] = ToOptional(Limits.Budgets.Weekday[Index]);
    }
    Config.AllowedHours = Limits.Windows;
    // The user settings are passed empty, so only the limits copied into Config shape the rules.
    return FDayRules::Resolve(Config, FPlayTimeLedgerUserSettings());
}

std::optional<int> BudgetOn(const FChildLimits& Limits, const FCalendarDay& Day)
{
    const TOptional<int32> Budget = RulesOf(Limits).ForDay(Day).BudgetMinutes;
    return Budget ? std::optional<int>(Budget.GetValue()) : std::nullopt;
}
