// Which day it is for a child, by the ledger's calendar (FLocalCalendar in the child's zone, days
// starting at the child's hour), the day's text form, and the child's rules of a day by the ledger's
// one precedence (FDayRules).
//
//   const FCalendarDay Today = TodayOf(Limits, Clock.Now());
//   const std::optional<int> Budget = BudgetOn(Limits, Today);   // the weekday's, else every day's
#pragma once

#include "Rules/ChildLimits.h"
#include "Schedule/DayRules.h"

#include <optional>
#include <string>

// The child's zone (UTC when the tz database no longer knows it) and day start.
FLocalCalendar CalendarOf(const FChildLimits& Limits);
FCalendarDay TodayOf(const FChildLimits& Limits, double UtcNow);
// "2027-01-02".
std::string DayText(const FCalendarDay& Day);
// Exactly that form, a valid day.
std::optional<FCalendarDay> ParseDayText(const std::string& Text);
// The child's budgets and windows as the ledger's rules by date; the server keeps no dates or
// holidays of its own yet, so the weekday's rules and every day's give each day.
FDayRules RulesOf(const FChildLimits& Limits);
// Unset: no daily budget that day.
std::optional<int> BudgetOn(const FChildLimits& Limits, const FCalendarDay& Day);
