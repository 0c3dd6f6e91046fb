// The three periods a budget can cap (today, this week, this month), where each starts, and which
// of them leaves the least time.
//
//   const FCalendarDay WeekStart = FirstDayOfWeek(Today, EDayOfWeek::Monday);
//   const FMinutesLeft Left = LeastMinutesLeft(TodayLeft, WeekLeft, MonthLeft); // "left 20 (week)"
//
// Days are the ledger's days, which already start at the reset hour, so weeks and months start at
// the reset hour too.
#pragma once

#include "Containers/Optional.h"
#include "CoreTypes.h"
#include "Time/CalendarDay.h"

enum class EBudgetPeriod : uint8
{
    Today,
    Week,
    Month,
};

// "today", "week", "month".
const TCHAR* BudgetPeriodName(EBudgetPeriod Period);

// The latest day on or before Day that is a WeekStartsOn.
FCalendarDay FirstDayOfWeek(const FCalendarDay& Day, EDayOfWeek WeekStartsOn);
// The first of Day's month.
FCalendarDay FirstDayOfMonth(const FCalendarDay& Day);

struct FMinutesLeft
{
    // Unset when no period has a limit.
    TOptional<int32> Minutes;
    // The period that leaves Minutes; the shorter period on a tie, the longer when both are spent.
    EBudgetPeriod Binding = EBudgetPeriod::Today;

    friend bool operator==(const FMinutesLeft&, const FMinutesLeft&) = default;
};

// The least of the periods' minutes left; an unset period has no limit. A period overspent (more
// played than its limit) leaves 0.
FMinutesLeft LeastMinutesLeft(const TOptional<int32>& Today, const TOptional<int32>& Week,
                              const TOptional<int32>& Month);
