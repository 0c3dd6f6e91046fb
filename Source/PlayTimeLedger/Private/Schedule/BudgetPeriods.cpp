#include "Schedule/BudgetPeriods.h"

#include "Schedule/CivilDate.h"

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

int64 FirstDayOfWeek(int64 DayNumber, EWeekday WeekStartsOn)
{
    const int32 DaysIntoWeek =
        (static_cast<int32>(WeekdayOfDay(DayNumber)) - static_cast<int32>(WeekStartsOn) + NumWeekdays) % NumWeekdays;
    return DayNumber - DaysIntoWeek;
}

int64 FirstDayOfMonth(int64 DayNumber)
{
    FCivilDate Date = DateFromDayNumber(DayNumber);
    Date.Day = 1;
    return DayNumberFromDate(Date);
}

FMinutesLeft LeastMinutesLeft(const TOptional<int32>& Today, const TOptional<int32>& Week,
                              const TOptional<int32>& Month)
{
    FMinutesLeft Least;
    const TOptional<int32>* const Periods[] = {&Today, &Week, &Month};
    for (int32 Index = 0; Index < 3; ++Index)
    {
        if (!Periods[Index]->IsSet())
        {
            continue;
        }
        const int32 Left = std::max(Periods[Index]->GetValue(), 0);
        if (!Least.Minutes || Left < Least.Minutes.GetValue())
        {
            Least.Minutes = Left;
            Least.Binding = static_cast<EBudgetPeriod>(Index);
        }
    }
    return Least;
}
