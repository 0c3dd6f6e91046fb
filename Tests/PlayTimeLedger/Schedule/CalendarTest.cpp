/*
 * Checks the conversions between civil dates, day numbers and weekdays, and the reading of weekday
 * names. Fixed dates pin both directions to known values, including dates before 1970 and around
 * leap days. A long walk over consecutive days then compares each date with the one before it and
 * converts it back, so a slip between the fixed dates also shows.
 */
#include "Schedule/CivilDate.h"
#include "Schedule/Weekday.h"

#include <gtest/gtest.h>

TEST(CalendarTest, DayNumbersOfKnownDatesAndTheirWeekdays)
{
    const struct
    {
        FCivilDate Date;
        // Days since 1970-01-01, negative before it. 2026-12-31 is 20818, which is 2974 whole
        // weeks, so it falls on a Thursday as day 0 does.
        int64 DayNumber;
        EWeekday Weekday;
    } Cases[] = {
        {{1970, 1, 1}, 0, EWeekday::Thursday},        {{1969, 12, 31}, -1, EWeekday::Wednesday},
        {{2000, 2, 29}, 11016, EWeekday::Tuesday},    {{2026, 2, 1}, 20485, EWeekday::Sunday},
        {{2026, 3, 1}, 20513, EWeekday::Sunday},      {{2026, 12, 31}, 20818, EWeekday::Thursday},
        {{2028, 2, 29}, 21243, EWeekday::Tuesday},    {{2100, 2, 28}, 47540, EWeekday::Sunday},
        {{2100, 3, 1}, 47541, EWeekday::Monday}, // a century without a leap day
        {{1600, 3, 1}, -135080, EWeekday::Wednesday}, {{1, 1, 1}, -719162, EWeekday::Monday},
        {{9999, 12, 31}, 2932896, EWeekday::Friday},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.Date.Year << '-' << Case.Date.Month << '-' << Case.Date.Day);
        EXPECT_EQ(DayNumberFromDate(Case.Date), Case.DayNumber);
        EXPECT_EQ(DateFromDayNumber(Case.DayNumber), Case.Date);
        EXPECT_EQ(WeekdayOfDay(Case.DayNumber), Case.Weekday);
    }
}

TEST(CalendarTest, EveryDayOfFourCenturiesFollowsTheDayBefore)
{
    FCivilDate Previous = DateFromDayNumber(-200000);
    // The 400,000 steps span more than two full Gregorian cycles of 146,097 days, on both sides of
    // day 0.
    for (int64 Day = -199999; Day <= 200000; ++Day)
    {
        const FCivilDate Date = DateFromDayNumber(Day);
        const bool bNextDay =
            Date.Year == Previous.Year && Date.Month == Previous.Month && Date.Day == Previous.Day + 1;
        const bool bNextMonth = Date.Year == Previous.Year && Date.Month == Previous.Month + 1 && Date.Day == 1;
        const bool bNextYear = Date.Year == Previous.Year + 1 && Date.Month == 1 && Date.Day == 1 &&
                               Previous.Month == 12 && Previous.Day == 31;
        // ASSERT stops at the first bad day; EXPECT could report a failure for each day after it.
        ASSERT_TRUE(bNextDay || bNextMonth || bNextYear) << "day " << Day;
        ASSERT_EQ(DayNumberFromDate(Date), Day);
        Previous = Date;
    }
}

TEST(CalendarTest, WeekdayNamesReadBackInAnyCaseAndNothingElseIsAWeekday)
{
    for (int32 Index = 0; Index < NumWeekdays; ++Index)
    {
        const EWeekday Day = static_cast<EWeekday>(Index);
        EXPECT_EQ(ParseWeekday(WeekdayName(Day)), TOptional<EWeekday>(Day));
    }
    EXPECT_EQ(ParseWeekday(TEXT("sUNDAY")), TOptional<EWeekday>(EWeekday::Sunday));
    for (const TCHAR* Text : {TEXT(""), TEXT("Mon"), TEXT("Mondays"), TEXT(" Monday"), TEXT("Montag")})
    {
        EXPECT_FALSE(ParseWeekday(Text).IsSet());
    }
    EXPECT_FALSE(ParseWeekday(nullptr).IsSet());
}
