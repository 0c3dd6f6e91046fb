#include "Schedule/Weekday.h"

#include "Strings/Char.h"

namespace
{
const TCHAR* const WeekdayNames[NumWeekdays] = {TEXT("Monday"), TEXT("Tuesday"),  TEXT("Wednesday"), TEXT("Thursday"),
                                                TEXT("Friday"), TEXT("Saturday"), TEXT("Sunday")};
// 1970-01-01 was a Thursday.
constexpr int64 WeekdayOfDayZero = static_cast<int64>(EWeekday::Thursday);
} // namespace

EWeekday WeekdayOfDay(int64 DayNumber)
{
    const int64 Index = ((DayNumber + WeekdayOfDayZero) % NumWeekdays + NumWeekdays) % NumWeekdays;
    return static_cast<EWeekday>(Index);
}

const TCHAR* WeekdayName(EWeekday Day)
{
    return WeekdayNames[static_cast<int32>(Day)];
}

TOptional<EWeekday> ParseWeekday(const TCHAR* Text)
{
    for (int32 Index = 0; Index < NumWeekdays; ++Index)
    {
        if (FCString::Stricmp(Text, WeekdayNames[Index]) == 0)
        {
            return static_cast<EWeekday>(Index);
        }
    }
    return {};
}
