/*
 * Converts weekdays to English names and back through one table indexed by the enum's value.
 */
#include "Schedule/Weekday.h"

#include "Strings/Char.h"

namespace
{
// The order must match DayOfWeekOf, which counts from Monday: day 0 gives (0 + 3) % 7 = 3,
// Thursday.
const TCHAR* const DayNames[NumDaysOfWeek] = {TEXT("Monday"), TEXT("Tuesday"),  TEXT("Wednesday"), TEXT("Thursday"),
                                              TEXT("Friday"), TEXT("Saturday"), TEXT("Sunday")};
} // namespace

const TCHAR* DayOfWeekName(EDayOfWeek Day)
{
    return DayNames[static_cast<int32>(Day)];
}

TOptional<EDayOfWeek> ParseDayOfWeek(const TCHAR* Text)
{
    for (int32 Index = 0; Index < NumDaysOfWeek; ++Index)
    {
        if (FCString::Stricmp(Text, DayNames[Index]) == 0)
        {
            return static_cast<EDayOfWeek>(Index);
        }
    }
    return {};
}
