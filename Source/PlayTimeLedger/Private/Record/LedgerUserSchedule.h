// FLedgerUserSchedule: the part of a ledger record that looks past the day: the user's rules by date
// and week (budgets, play windows), the watch that follows them, and the week's and the month's
// earlier minutes. The record
// owns one and drives it from its Tick; the console reads it for STATUS.
//
//   Schedule->ApplySettings(*Config, Settings, Zone, UtcNow);   // when the user's settings change
//   Schedule->GetWatch().Update(UtcNow, Zone, Schedule->GetRules());
//   const FDayRule& Today = Schedule->GetRule(Day);                      // budget, "rule date"
//   const FMinutesLeft Left = Schedule->GetMinutesLeft(TodayLeft, PlayedSeconds, Weekly, Monthly);
#pragma once

#include "PlayTimeLedgerSettings.h"
#include "PlayTimeLedgerUserSettings.h"
#include "Schedule/BudgetPeriods.h"
#include "Schedule/DayRules.h"
#include "Schedule/PeriodTotals.h"
#include "Schedule/PlayBreaks.h"
#include "Schedule/WeekWindows.h"
#include "Schedule/WindowWatch.h"

class FLedgerUserSchedule
{
public:
    // The user's rules over the INI's, and the window they give at UtcNow, so that what the record
    // answers right after a change already follows it.
    void ApplySettings(const FPlayTimeLedgerSettings& Config, const FPlayTimeLedgerUserSettings& User,
                       const FTimeZone& Zone, double UtcNow);

    const FDayRules& GetRules() const { return Rules; }
    // The rule of Day, worked out once per day: the check pass reads it several times.
    const FDayRule& GetRule(const FCalendarDay& Day) const
    {
        if (UNLIKELY(RuleDay != Day))
        {
            RuleDay = Day;
            Rule = Rules.ForDay(Day);
        }
        return Rule;
    }
    FWindowWatch& GetWatch() { return Watch; }
    const FWindowWatch& GetWatch() const { return Watch; }
    FPlayBreaks& GetBreaks() { return Breaks; }
    const FPlayBreaks& GetBreaks() const { return Breaks; }
    FPeriodTotals& GetTotals() { return Totals; }
    const FPeriodTotals& GetTotals() const { return Totals; }

    // The least of TodayLeft and what the caps leave of the week and the month. Inline for the check
    // pass's usual case, no caps.
    FMinutesLeft GetMinutesLeft(const TOptional<int32>& TodayLeft, double PlayedSecondsToday,
                                const TOptional<int32>& WeeklyMinutes, const TOptional<int32>& MonthlyMinutes) const
    {
        if (LIKELY(!WeeklyMinutes && !MonthlyMinutes))
        {
            return FMinutesLeft{TodayLeft, EBudgetPeriod::Today};
        }
        return GetLeastOfPeriods(TodayLeft, PlayedSecondsToday, WeeklyMinutes, MonthlyMinutes);
    }

    // For STATUS: "any", "open until 21:00", "closed until 07:00" (with the weekday when the change
    // is later than tomorrow: "closed until Friday 20:00"), or "closed" when no day allows play.
    FString DescribeWindow() const;

private:
    FMinutesLeft GetLeastOfPeriods(const TOptional<int32>& TodayLeft, double PlayedSecondsToday,
                                   const TOptional<int32>& WeeklyMinutes, const TOptional<int32>& MonthlyMinutes) const;
    // The weekday of the next change when it is later than tomorrow, as seen when it was looked up.
    TOptional<EDayOfWeek> FarChangeDay() const;

    // What every check pass reads first, the rules (read a few times a day) after it.
    FWindowWatch Watch;
    FPlayBreaks Breaks;
    FPeriodTotals Totals;
    mutable FCalendarDay RuleDay{0, 0, 0};
    mutable FDayRule Rule;
    FDayRules Rules;
};
