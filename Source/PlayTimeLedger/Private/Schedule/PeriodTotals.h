// FPeriodTotals: the seconds a user played this week and this month before today, kept as days go
// by, so the week's and the month's minutes left need no store read after registration.
//
//   Totals.TakeRecentDays(Snapshot.Recent, Today, EDayOfWeek::Monday);   // once, from the store
//   Totals.StartDay(Ended, NewDay, EDayOfWeek::Monday);                  // at each rollover
//   const int32 WeekMinutes = Totals.WeekMinutes(PlayedSecondsToday);
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "PlayTimeLedgerDay.h"
#include "Time/CalendarDay.h"

class FPeriodTotals
{
public:
    // Seconds of the days in [From, Until], in any order.
    static double SumPlayedSeconds(const TArray<FPlayTimeLedgerDay>& Days, const FCalendarDay& From,
                                   const FCalendarDay& Until);
    // Whole minutes of Seconds, bounded so that a corrupt stored value stays a usable number.
    static int32 WholeMinutes(double Seconds);

    // Recent: days before and including Today; Today's own seconds are the record's, not counted here.
    void TakeRecentDays(const TArray<FPlayTimeLedgerDay>& Recent, const FCalendarDay& Today, EDayOfWeek WeekStartsOn);
    // Ended joins the totals when NewDay is in the same week or month; a new week or month starts at zero.
    void StartDay(const FPlayTimeLedgerDay& Ended, const FCalendarDay& NewDay, EDayOfWeek WeekStartsOn);

    // Whole minutes of the week and the month, today's seconds included.
    int32 WeekMinutes(double PlayedSecondsToday) const;
    int32 MonthMinutes(double PlayedSecondsToday) const;

private:
    double WeekSecondsBefore = 0.0;
    double MonthSecondsBefore = 0.0;
};
