/*
 * Works out a child's standing from the limits, the time and recent day rows, then writes it as
 * JSON. StandingOf fixes today, the week's start and the month's start in the child's calendar,
 * turns the rows into ledger days, and sums them. For a limited child it goes on to the minutes
 * left and the window. The JSON functions only format that result, so they need a standing made
 * from the same limits.
 */
#include "Rules/ChildStanding.h"

#include "Rules/ChildDay.h"
#include "Schedule/PeriodTotals.h"

#include <cmath>

namespace
{
TOptional<int32> LeftOf(const std::optional<int>& Limit, int Bonus, int32 PlayedMinutes)
{
    if (!Limit)
    {
        // Unset means no limit, which must stay distinct from 0, no minutes left.
        return {};
    }
    // Summed in 64 bits so that large values cannot overflow, then held between 0 and 1000000000.
    // With a limit of 60 and a bonus of 15, 50 minutes played leave 25, and 80 played leave 0
    // rather than -5.
    const int64 Left = int64(*Limit) + Bonus - PlayedMinutes;
    return static_cast<int32>(Left > 0 ? (Left < 1000000000 ? Left : 1000000000) : 0);
}

const char* WindowStateName(EWindowState State)
{
    switch (State)
    {
    case EWindowState::Open:
        return "open";
    case EWindowState::Closed:
        return "closed";
    case EWindowState::Any:
        break;
    }
    return "any";
}
} // namespace

FChildStanding StandingOf(const FChildLimits& Limits, double UtcNow, const std::vector<FDayRow>& Recent)
{
    FChildStanding Standing;
    const FLocalCalendar Calendar = CalendarOf(Limits);
    Standing.Today = Calendar.GetDay(UtcNow);
    // Set before the rows are read, so a child with no row for today still reports today's date
    // with zero seconds and bonus.
    Standing.TodayRow.Day = DayText(Standing.Today);
    const FDayRules Rules = RulesOf(Limits);
    const TOptional<int32> Budget = Rules.ForDay(Standing.Today).BudgetMinutes;
    Standing.Budget = Budget ? std::optional<int>(Budget.GetValue()) : std::nullopt;
    Standing.WeekStart = FirstDayOfWeek(Standing.Today, Limits.WeekStartsOn);
    Standing.MonthStart = FirstDayOfMonth(Standing.Today);
    // The ledger's own days and totals, so the week's and the month's minutes are the ledger's.
    TArray<FPlayTimeLedgerDay> Days;
    for (const FDayRow& Row : Recent)
    {
        const std::optional<FCalendarDay> Day = ParseDayText(Row.Day);
        // A day that does not parse, or that lies after the child's today, counts towards no
        // total.
        if (!Day || *Day > Standing.Today)
        {
            continue;
        }
        if (*Day == Standing.Today)
        {
            Standing.TodayRow = Row;
        }
        Days.Add(FPlayTimeLedgerDay{*Day, FPlayTimeLedgerDay::ClampPlayed(Row.Seconds), Row.Bonus});
    }
    Standing.WeekSeconds = FPeriodTotals::SumPlayedSeconds(Days, Standing.WeekStart, Standing.Today);
    Standing.MonthSeconds = FPeriodTotals::SumPlayedSeconds(Days, Standing.MonthStart, Standing.Today);
    // The sums above are filled for every child; without limits, Left, Window and NextChangeUtc
    // keep their defaults.
    if (Limits.bLimited)
    {
        FPeriodTotals Totals;
        Totals.TakeRecentDays(Days, Standing.Today, Limits.WeekStartsOn);
        const double TodaySeconds = FPlayTimeLedgerDay::ClampPlayed(Standing.TodayRow.Seconds);
        // The day's bonus is the day's: the week's and the month's caps count played minutes only.
        Standing.Left = LeastMinutesLeft(
            LeftOf(Standing.Budget, Standing.TodayRow.Bonus, FPeriodTotals::WholeMinutes(TodaySeconds)),
            LeftOf(Limits.WeeklyMinutes, 0, Totals.WeekMinutes(TodaySeconds)),
            LeftOf(Limits.MonthlyMinutes, 0, Totals.MonthMinutes(TodaySeconds)));
        const int32 Offset = Calendar.GetZone().GetUtcOffsetSeconds(UtcNow);
        // Evaluate works in local seconds, so the zone's offset is added here and taken off the
        // next change again. With an offset of 3600, a time of 1000.7 becomes 4600, and a next
        // change at local 8200 is reported as 5200 less 600, that is 4600 UTC.
        Standing.Window = Rules.Evaluate(static_cast<int64>(std::floor(UtcNow)) + Offset);
        if (Standing.Window.NextChange)
        {
            Standing.NextChangeUtc = static_cast<double>(Standing.Window.NextChange.GetValue() - Offset);
        }
    }
    return Standing;
}

nlohmann::json DayRowJson(const FDayRow& Row)
{
    return {{"day", Row.Day}, {"seconds", FPlayTimeLedgerDay::ClampPlayed(Row.Seconds)}, {"bonus", Row.Bonus}};
}

nlohmann::json WindowJson(const FChildStanding& Standing)
{
    // next_change is present from the start as null, so readers find the key even when no change
    // is coming.
    nlohmann::json Json = {{"state", WindowStateName(Standing.Window.State)}, {"next_change", nullptr}};
    if (Standing.NextChangeUtc)
    {
        Json["next_change"] = *Standing.NextChangeUtc;
    }
    return Json;
}

nlohmann::json StandingJson(const FChildLimits& Limits, const FChildStanding& Standing)
{
    nlohmann::json Today = DayRowJson(Standing.TodayRow);
    Today["budget_minutes"] = Standing.Budget ? nlohmann::json(*Standing.Budget) : nlohmann::json(nullptr);
    // Null says that no limit applies, while 0 says that the time is used up.
    const nlohmann::json Left =
        Standing.Left.Minutes ? nlohmann::json(Standing.Left.Minutes.GetValue()) : nlohmann::json(nullptr);
    return {
        {"today", Today},
        {"week",
         {{"from", DayText(Standing.WeekStart)},
          {"seconds", Standing.WeekSeconds},
          {"weekly_minutes", Limits.WeeklyMinutes ? nlohmann::json(*Limits.WeeklyMinutes) : nlohmann::json(nullptr)}}},
        {"month",
         {{"from", DayText(Standing.MonthStart)},
          {"seconds", Standing.MonthSeconds},
          {"monthly_minutes",
           Limits.MonthlyMinutes ? nlohmann::json(*Limits.MonthlyMinutes) : nlohmann::json(nullptr)}}},
        {"minutes_left", Left},
        {"binding", FString(BudgetPeriodName(Standing.Left.Binding)).ToUtf8().Get()},
        {"window", WindowJson(Standing)}};
}
