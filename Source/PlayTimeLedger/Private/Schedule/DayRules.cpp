/*
 * Flattens the INI's and the user's settings into per-weekday tables, merged dates and one holiday
 * rule, then layers them for a given day. Resolve does the merging between user and INI once.
 * ForDay starts from the weekday tables and lets the holiday and then the date replace the fields
 * they set, so it needs no settings object afterwards.
 */
#include "Schedule/DayRules.h"

#include "Schedule/HolidayCalendar.h"

const TCHAR* DayRuleSourceName(EDayRuleSource Source)
{
    switch (Source)
    {
    case EDayRuleSource::Date:
        return TEXT("date");
    case EDayRuleSource::Holiday:
        return TEXT("holiday");
    case EDayRuleSource::Weekday:
        return TEXT("weekday");
    case EDayRuleSource::Default:
        break;
    }
    return TEXT("default");
}

FDayRules FDayRules::Resolve(const FPlayTimeLedgerSettings& Config, const FPlayTimeLedgerUserSettings& User)
{
    FDayRules Rules;
    Rules.Week = FWeekWindows::Resolve(User.Windows, Config.AllowedHours);
    for (int32 Index = 0; Index < NumDaysOfWeek; ++Index)
    {
        const EDayOfWeek Day = static_cast<EDayOfWeek>(Index);
        // The user's single budget replaces the INI's on every weekday, so the weekday flag below
        // stays false even where the INI has a value for that day.
        Rules.WeekBudgets[Index] = User.BudgetMinutes ? User.BudgetMinutes : Config.GetConfiguredBudget(Day);
        Rules.bWeekdayBudget[Index] = !User.BudgetMinutes && Config.WeekdayMinutes[Index].IsSet();
        // The INI's weekday hours count only when the user has no hours for that day at all.
        Rules.bWeekdayHours[Index] = User.Windows.ForWeekdayOnly(Day).IsSet() ||
                                     (!User.Windows.ForDay(Day) && Config.AllowedHours.ForWeekdayOnly(Day).IsSet());
    }
    Rules.Dates = Config.Dates;
    // Set merges by field, so a user date with only a budget keeps the hours the INI gave that
    // date.
    for (const FPlayTimeLedgerDates::FEntry& Entry : User.Dates.GetEntries())
    {
        Rules.Dates.Set(Entry.Day, Entry.Rule);
    }
    Rules.Holidays = Config.Holidays;
    Rules.HolidayRule = FPlayTimeLedgerDayRule{Config.HolidayMinutes, Config.HolidayAllowedHours};
    return Rules;
}

const FPlayTimeLedgerDayRule* FDayRules::HolidayRuleOn(const FCalendarDay& Day) const
{
    // Null also when the holiday rule sets nothing, which skips the search. IsHoliday is a binary
    // search, so Holidays must stay sorted.
    return !HolidayRule.IsEmpty() && IsHoliday(Holidays, Day) ? &HolidayRule : nullptr;
}

FDayRule FDayRules::ForDay(const FCalendarDay& Day) const
{
    const int32 Weekday = static_cast<int32>(Day.GetDayOfWeek());
    FDayRule Rule;
    Rule.BudgetMinutes = WeekBudgets[Weekday];
    Rule.Windows = Week.GetDay(static_cast<EDayOfWeek>(Weekday));
    Rule.Source = bWeekdayBudget[Weekday] || bWeekdayHours[Weekday] ? EDayRuleSource::Weekday : EDayRuleSource::Default;
    // Lowest first, so each higher level overrides the fields it sets.
    const FPlayTimeLedgerDayRule* Levels[] = {HolidayRuleOn(Day), Dates.Find(Day)};
    // Runs parallel to Levels; reorder both together.
    const EDayRuleSource Sources[] = {EDayRuleSource::Holiday, EDayRuleSource::Date};
    for (int32 Level = 0; Level < 2; ++Level)
    {
        const FPlayTimeLedgerDayRule* Set = Levels[Level];
        if (!Set || Set->IsEmpty())
        {
            continue;
        }
        // An unset field keeps the level below: a holiday budget of 180 survives a date that sets
        // only hours, though Source becomes Date.
        Rule.BudgetMinutes = Set->BudgetMinutes ? Set->BudgetMinutes : Rule.BudgetMinutes;
        Rule.Windows = Set->Windows ? Set->Windows.GetValue() : Rule.Windows;
        Rule.Source = Sources[Level];
    }
    return Rule;
}
