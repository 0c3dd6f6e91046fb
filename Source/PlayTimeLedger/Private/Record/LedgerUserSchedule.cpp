/*
 * Turns the user's rules, the window watch and the period totals into answers for the record and
 * the console. ApplySettings has to run first for the user's rules to count; the descriptions then
 * read the watch as it was last updated, not the clock.
 */
#include "Record/LedgerUserSchedule.h"

#include "Schedule/ClockTime.h"
#include "Schedule/Weekday.h"
#include "Time/LocalCalendar.h"

void FLedgerUserSchedule::ApplySettings(const FPlayTimeLedgerSettings& Config, const FPlayTimeLedgerUserSettings& User,
                                        const FTimeZone& Zone, double UtcNow)
{
    // The rules come first because the watch is updated from them. Resetting RuleDay to a date no
    // calendar has makes GetRule work its cached rule out again; otherwise the same day would keep
    // the old settings' rule.
    Rules = FDayRules::Resolve(Config, User);
    RuleDay = FCalendarDay{0, 0, 0};
    Watch.Invalidate();
    Watch.Update(UtcNow, Zone, Rules);
}

FMinutesLeft FLedgerUserSchedule::GetLeastOfPeriods(const TOptional<int32>& TodayLeft, double PlayedSecondsToday,
                                                    const TOptional<int32>& WeeklyMinutes,
                                                    const TOptional<int32>& MonthlyMinutes) const
{
    // No cap stays unset rather than 0. A cap of 300 with 320 played gives -20.
    const auto LeftOf = [](const TOptional<int32>& Cap, int32 Played) {
        return Cap ? TOptional<int32>(Cap.GetValue() - Played) : TOptional<int32>();
    };
    return LeastMinutesLeft(TodayLeft, LeftOf(WeeklyMinutes, Totals.WeekMinutes(PlayedSecondsToday)),
                            LeftOf(MonthlyMinutes, Totals.MonthMinutes(PlayedSecondsToday)));
}

FString FLedgerUserSchedule::DescribeWindow() const
{
    const FWindowState& Window = Watch.GetState();
    if (Window.State == EWindowState::Any)
    {
        return FString(TEXT("any"));
    }
    const TCHAR* const Word = Window.State == EWindowState::Open ? TEXT("open") : TEXT("closed");
    // Without a coming change there is no time to name.
    if (!Window.NextChange)
    {
        return FString(Word);
    }
    const FString At = FLocalCalendar::TimeOfDayText(LocalMinuteOf(Window.NextChange.GetValue()));
    const TOptional<EDayOfWeek> Far = FarChangeDay();
    return Far ? FString::Printf(TEXT("%s until %s %s"), Word, DayOfWeekName(Far.GetValue()), *At)
               : FString::Printf(TEXT("%s until %s"), Word, *At);
}

TOptional<EDayOfWeek> FLedgerUserSchedule::FarChangeDay() const
{
    const TOptional<int64>& Change = Watch.GetState().NextChange;
    // Measured from the watch's own evaluation: evaluated on day 100, a change on day 101 gives no
    // weekday, one on day 102 does.
    if (!Change || LocalDayOf(Change.GetValue()) <= LocalDayOf(Watch.GetEvaluatedLocal()) + 1)
    {
        return {};
    }
    return DayOfWeekOf(LocalDayOf(Change.GetValue()));
}
