/*
 * Finds the start of a week or month by day arithmetic and picks the period that binds. The two
 * start functions return plain days that callers compare or sum from. LeastMinutesLeft keeps a
 * running least over the periods, shortest first.
 */
#include "Schedule/BudgetPeriods.h"

#include <algorithm>

const TCHAR* BudgetPeriodName(EBudgetPeriod Period)
{
    switch (Period)
    {
    case EBudgetPeriod::Week:
        return TEXT("week");
    case EBudgetPeriod::Month:
        return TEXT("month");
    case EBudgetPeriod::Today:
        break;
    }
    return TEXT("today");
}

FCalendarDay FirstDayOfWeek(const FCalendarDay& Day, EDayOfWeek WeekStartsOn)
{
    // The + 7 keeps the left side of % from going negative: day number 1 with a week starting at 6
    // gives (1 - 6 + 7) % 7 = 2 days back.
    const int32 DaysIntoWeek = (static_cast<int32>(Day.GetDayOfWeek()) - static_cast<int32>(WeekStartsOn) + 7) % 7;
    return FCalendarDay::FromDaysSinceEpoch(Day.ToDaysSinceEpoch() - DaysIntoWeek);
}

FCalendarDay FirstDayOfMonth(const FCalendarDay& Day)
{
    return FCalendarDay{Day.Year, Day.Month, 1};
}

FMinutesLeft LeastMinutesLeft(const TOptional<int32>& Today, const TOptional<int32>& Week,
                              const TOptional<int32>& Month)
{
    FMinutesLeft Least;
    // The order must match EBudgetPeriod, because the index is cast to it below. With 30, -5 and 0
    // left, the week takes over at 0 and the month then wins the tie at 0.
    const TOptional<int32>* const Periods[] = {&Today, &Week, &Month};
    for (int32 Index = 0; Index < 3; ++Index)
    {
        if (!Periods[Index]->IsSet())
        {
            continue;
        }
        const int32 Left = std::max(Periods[Index]->GetValue(), 0);
        // Spent periods tie at 0: the longest binds, since play starts again only once it resets.
        if (!Least.Minutes || Left < Least.Minutes.GetValue() || (Left == 0 && Least.Minutes.GetValue() == 0))
        {
            Least.Minutes = Left;
            Least.Binding = static_cast<EBudgetPeriod>(Index);
        }
    }
    return Least;
}
