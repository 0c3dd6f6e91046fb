// FPlayTimeLedgerWindowPlan: play windows as they are set, for every day and per weekday on top. The
// INI gives one plan (AllowedHours, MondayAllowedHours ...), each user may have one of their own, kept
// by the ledger; the ledger layers them into the week that applies (the user's over the INI's, day by
// day).
//
//   FPlayTimeLedgerWindowPlan Plan;
//   Plan.Set(FPlayTimeLedgerDayWindows::Parse(TEXT("07:00-21:00")).Windows.GetValue(), {});
//   Plan.Set(FPlayTimeLedgerDayWindows::None(), EDayOfWeek::Monday);   // no play on Mondays
#pragma once

#include "Containers/Optional.h"
#include "PlayTimeLedgerApi.h"
#include "PlayTimeLedgerDayWindows.h"
#include "Time/CalendarDay.h"

class PLAYTIMELEDGER_API FPlayTimeLedgerWindowPlan
{
public:
    // With a day, sets that weekday. Without, sets every day and drops the weekdays set before, so
    // the plan then says the same for the whole week.
    void Set(const FPlayTimeLedgerDayWindows& Windows, const TOptional<EDayOfWeek>& Day);

    // The weekday's own windows, else the plan's windows for every day, else unset.
    TOptional<FPlayTimeLedgerDayWindows> ForDay(EDayOfWeek Day) const;
    const TOptional<FPlayTimeLedgerDayWindows>& ForEveryDay() const { return EveryDay; }
    const TOptional<FPlayTimeLedgerDayWindows>& ForWeekdayOnly(EDayOfWeek Day) const
    {
        return Days[static_cast<int32>(Day)];
    }

    bool operator==(const FPlayTimeLedgerWindowPlan& Other) const;

private:
    TOptional<FPlayTimeLedgerDayWindows> EveryDay;
    TOptional<FPlayTimeLedgerDayWindows> Days[7];
};
