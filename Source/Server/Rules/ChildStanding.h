// FChildStanding: where a child stands now: today's seconds and bonus against the day's budget, the
// week's and the month's against their caps, the least minutes left of the three (the ledger's
// LeastMinutesLeft) and the play window with its next change, both by the ledger's rules by date
// (FDayRules).
//
//   const FChildStanding Standing = StandingOf(Child.Limits, Now, RecentDays);
//   Answer["today"] = StandingJson(Standing);
#pragma once

#include "Rules/ChildLimits.h"
#include "Schedule/BudgetPeriods.h"
#include "Schedule/WeekWindows.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

struct FDayRow
{
    std::string Day;
    double Seconds = 0.0;
    int Bonus = 0;
};

struct FChildStanding
{
    FCalendarDay Today;
    FDayRow TodayRow;
    std::optional<int> Budget;
    FCalendarDay WeekStart;
    FCalendarDay MonthStart;
    double WeekSeconds = 0.0;
    double MonthSeconds = 0.0;
    FMinutesLeft Left;
    FWindowState Window;
    // The window's next change in UTC seconds, when it has one.
    std::optional<double> NextChangeUtc;
};

// Recent: the child's latest days, any order, at least those since the week's and the month's start.
FChildStanding StandingOf(const FChildLimits& Limits, double UtcNow, const std::vector<FDayRow>& Recent);
// {"day": {...}, "week": {...}, "month": {...}, "minutes_left": N|null, "binding": "today", "window": {...}}
nlohmann::json StandingJson(const FChildLimits& Limits, const FChildStanding& Standing);
nlohmann::json DayRowJson(const FDayRow& Row);
// {"state": "any"|"open"|"closed", "next_change": UTC seconds|null}
nlohmann::json WindowJson(const FChildStanding& Standing);
