/*
 * Keeps running totals of the seconds played in the current week and month up to yesterday.
 * TakeRecentDays sets them from stored days, StartDay carries them over a day change, and the two
 * minute getters add today's seconds on demand. Today must stay out of the totals or it would
 * count twice.
 */
#include "Schedule/PeriodTotals.h"

#include "Schedule/BudgetPeriods.h"

#include <cmath>

double FPeriodTotals::SumPlayedSeconds(const TArray<FPlayTimeLedgerDay>& Days, const FCalendarDay& From,
                                       const FCalendarDay& Until)
{
    double Seconds = 0.0;
    for (const FPlayTimeLedgerDay& Day : Days)
    {
        if (From <= Day.Day && Day.Day <= Until)
        {
            Seconds += Day.PlayedSeconds;
        }
    }
    return Seconds;
}

int32 FPeriodTotals::WholeMinutes(double Seconds)
{
    const double Minutes = std::floor(Seconds / 60.0);
    // NaN and negative values fail the comparison and give 0; the cap at 1e9 keeps the cast within
    // int32.
    return Minutes > 0.0 ? static_cast<int32>(Minutes < 1e9 ? Minutes : 1e9) : 0;
}

void FPeriodTotals::TakeRecentDays(const TArray<FPlayTimeLedgerDay>& Recent, const FCalendarDay& Today,
                                   EDayOfWeek WeekStartsOn)
{
    const FCalendarDay Yesterday = Today.Previous();
    // On the first day of the week Yesterday lies before the range's start, so the sum is 0.
    // Recent must reach back to the earlier of the two period starts.
    WeekSecondsBefore = SumPlayedSeconds(Recent, FirstDayOfWeek(Today, WeekStartsOn), Yesterday);
    MonthSecondsBefore = SumPlayedSeconds(Recent, FirstDayOfMonth(Today), Yesterday);
}

void FPeriodTotals::StartDay(const FPlayTimeLedgerDay& Ended, const FCalendarDay& NewDay, EDayOfWeek WeekStartsOn)
{
    const bool bSameWeek = FirstDayOfWeek(NewDay, WeekStartsOn) <= Ended.Day;
    const bool bSameMonth = FirstDayOfMonth(NewDay) <= Ended.Day;
    // When a month ends midweek, the week adds the ended day while the month restarts at 0.
    WeekSecondsBefore = bSameWeek ? WeekSecondsBefore + Ended.PlayedSeconds : 0.0;
    MonthSecondsBefore = bSameMonth ? MonthSecondsBefore + Ended.PlayedSeconds : 0.0;
}

int32 FPeriodTotals::WeekMinutes(double PlayedSecondsToday) const
{
    // Rounds after adding, so 30 seconds before today and 30 today make one minute.
    return WholeMinutes(WeekSecondsBefore + PlayedSecondsToday);
}

int32 FPeriodTotals::MonthMinutes(double PlayedSecondsToday) const
{
    return WholeMinutes(MonthSecondsBefore + PlayedSecondsToday);
}
