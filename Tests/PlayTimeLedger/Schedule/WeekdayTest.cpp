/*
 * Checks that full weekday names read back in any case, that short, padded or foreign forms and
 * null give no weekday, and that day numbers map to weekdays.
 */
#include "Schedule/Weekday.h"

#include <gtest/gtest.h>

TEST(WeekdayTest, NamesReadBackInAnyCaseAndNothingElseIsAWeekday)
{
    for (int32 Index = 0; Index < NumDaysOfWeek; ++Index)
    {
        const EDayOfWeek Day = static_cast<EDayOfWeek>(Index);
        EXPECT_EQ(ParseDayOfWeek(DayOfWeekName(Day)), TOptional<EDayOfWeek>(Day));
    }
    EXPECT_EQ(ParseDayOfWeek(TEXT("sUNDAY")), TOptional<EDayOfWeek>(EDayOfWeek::Sunday));
    for (const TCHAR* Text : {TEXT(""), TEXT("Mon"), TEXT("Mondays"), TEXT(" Monday"), TEXT("Montag")})
    {
        EXPECT_FALSE(ParseDayOfWeek(Text).IsSet());
    }
    EXPECT_FALSE(ParseDayOfWeek(nullptr).IsSet());
    // Day -1 is 1969-12-31, so the mapping must also work below zero.
    EXPECT_EQ(DayOfWeekOf(-1), EDayOfWeek::Wednesday);
    EXPECT_EQ(DayOfWeekOf(20818), EDayOfWeek::Thursday);
}
