/*
 * Builds a week by asking two plans in turn for each weekday; a day neither plan sets keeps the
 * constructor's open hours.
 */
#include "Schedule/WeekWindows.h"

#include <algorithm>

FWeekWindows::FWeekWindows()
{
    std::fill(Days, Days + NumDaysOfWeek, FPlayTimeLedgerDayWindows::Any());
}

FWeekWindows FWeekWindows::Resolve(const FPlayTimeLedgerWindowPlan& User, const FPlayTimeLedgerWindowPlan& Defaults)
{
    FWeekWindows Week;
    for (int32 Index = 0; Index < NumDaysOfWeek; ++Index)
    {
        const EDayOfWeek Day = static_cast<EDayOfWeek>(Index);
        TOptional<FPlayTimeLedgerDayWindows> Chosen = User.ForDay(Day);
        // A user's every-day entry already answers here, hiding even a weekday default.
        if (!Chosen)
        {
            Chosen = Defaults.ForDay(Day);
        }
        if (Chosen)
        {
            Week.SetDay(Day, Chosen.GetValue());
        }
    }
    return Week;
}
