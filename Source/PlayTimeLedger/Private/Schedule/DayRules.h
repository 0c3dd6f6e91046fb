// FDayRules: one user's rules for any calendar day, and the one place their precedence is decided:
// a one-off date wins over a holiday, a holiday over the weekday's rules, the weekday's over the
// default (every day's). Each field (budget, hours) goes down the same order on its own, so a date
// that sets only a budget keeps the hours below it. At each level the user's own value wins over the
// INI's; holidays are the INI's alone.
//
//   const FDayRules Rules = FDayRules::Resolve(Config, UserSettings);
//   const FDayRule Today = Rules.ForDay(FCalendarDay{2027, 1, 6});   // budget, source "date"
//   const FWindowState Window = Rules.Evaluate(LocalSeconds);        // hours by date, for the watch
//
// Built when settings change (it allocates then); ForDay and Evaluate allocate nothing.
#pragma once

#include "Containers/Array.h"
#include "Containers/Optional.h"
#include "PlayTimeLedgerDates.h"
#include "PlayTimeLedgerSettings.h"
#include "PlayTimeLedgerUserSettings.h"
#include "Schedule/WeekWindows.h"

enum class EDayRuleSource : uint8
{
    Date,
    Holiday,
    Weekday,
    Default,
};

// "date", "holiday", "weekday", "default".
const TCHAR* DayRuleSourceName(EDayRuleSource Source);

struct FDayRule
{
    // Unset: no budget that day.
    TOptional<int32> BudgetMinutes;
    FPlayTimeLedgerDayWindows Windows = FPlayTimeLedgerDayWindows::Any();
    // The highest level that set anything for the day.
    EDayRuleSource Source = EDayRuleSource::Default;

    friend bool operator==(const FDayRule&, const FDayRule&) = default;
};

class FDayRules
{
public:
    // Config's weekly rules, dates, holidays and holiday rule under User's own.
    static FDayRules Resolve(const FPlayTimeLedgerSettings& Config, const FPlayTimeLedgerUserSettings& User);

    FDayRule ForDay(const FCalendarDay& Day) const;
    // As FWeekWindows::Evaluate, with each calendar day's hours as ForDay gives them.
    FWindowState Evaluate(int64 LocalSeconds) const
    {
        return FWeekWindows::EvaluateDayWindows(
            LocalSeconds, [this](int64 Day) { return ForDay(FCalendarDay::FromDaysSinceEpoch(Day)).Windows; });
    }

    const FWeekWindows& GetWeek() const { return Week; }
    const FPlayTimeLedgerDates& GetDates() const { return Dates; }

private:
    // The holiday's rule when Day is a holiday and the rule sets anything, else null.
    const FPlayTimeLedgerDayRule* HolidayRuleOn(const FCalendarDay& Day) const;

    FWeekWindows Week;
    TOptional<int32> WeekBudgets[NumDaysOfWeek];
    // Whether the weekday's budget or hours came from a key of that weekday rather than every day's.
    bool bWeekdayBudget[NumDaysOfWeek] = {};
    bool bWeekdayHours[NumDaysOfWeek] = {};
    // The user's fields over the INI's, date by date.
    FPlayTimeLedgerDates Dates;
    TArray<FCalendarDay> Holidays;
    FPlayTimeLedgerDayRule HolidayRule;
};
