// The calendar side of the core clock: days and weekdays, zones, local days that start at a set
// time, the UTC text form, and the replaceable wall clock.
#include "Platform/Core/Strings/StringPrinters.h"
#include "Time/CalendarDay.h"
#include "Time/LocalCalendar.h"
#include "Time/UtcTimeText.h"
#include "Time/WallClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <time.h>

namespace
{
// The result starts as NaN, which equals nothing, so a text that fails to parse also fails the
// caller's comparison. EXPECT_TRUE lets the test run on after recording the failure.
double ParseUtc(const TCHAR* Text)
{
    double Seconds = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(FUtcTimeText::Parse(Text, Seconds)) << FString(Text).ToUtf8().Get();
    return Seconds;
}

TEST(CalendarDayTest, DaysSinceEpochRoundTripThroughLeapYearsEraEdgesAndWeekdays)
{
    // Each row is checked in both directions. For 2000-02-29, 30 years of 365 days plus 7 leap
    // days give 10957 for January 1st, and 31 + 28 more days give 11016. The rows before 1970 need
    // negative counts to map to the right weekday too: day 0 is a Thursday, so day -1 must be a
    // Wednesday.
    const struct
    {
        int64 Days;
        FCalendarDay Day;
        EDayOfWeek Weekday;
    } Cases[] = {
        {0, {1970, 1, 1}, EDayOfWeek::Thursday},
        {-1, {1969, 12, 31}, EDayOfWeek::Wednesday},
        {11016, {2000, 2, 29}, EDayOfWeek::Tuesday}, // a 400-year leap day
        {11017, {2000, 3, 1}, EDayOfWeek::Wednesday},
        {20818, {2026, 12, 31}, EDayOfWeek::Thursday},
        {20819, {2027, 1, 1}, EDayOfWeek::Friday},
        {47540, {2100, 2, 28}, EDayOfWeek::Sunday}, // 2100 has no February 29th
        {47541, {2100, 3, 1}, EDayOfWeek::Monday},
        {-719162, {1, 1, 1}, EDayOfWeek::Monday},
        {2932896, {9999, 12, 31}, EDayOfWeek::Friday},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Days);
        EXPECT_EQ(FCalendarDay::FromDaysSinceEpoch(Case.Days), Case.Day);
        EXPECT_EQ(Case.Day.ToDaysSinceEpoch(), Case.Days);
        EXPECT_EQ(Case.Day.GetDayOfWeek(), Case.Weekday);
    }
    // Stepping one day has to carry through month and year: December 31st moves into the next
    // year, and March 1st of a leap year steps back onto February 29th.
    EXPECT_EQ((FCalendarDay{2026, 12, 31}.Next()), (FCalendarDay{2027, 1, 1}));
    EXPECT_EQ((FCalendarDay{2024, 3, 1}.Previous()), (FCalendarDay{2024, 2, 29}));
    // Order goes by year first. The earlier day here has the larger month and day number, so
    // comparing those before the year would turn the result around.
    EXPECT_LT((FCalendarDay{2026, 12, 31}), (FCalendarDay{2027, 1, 1}));
}

TEST(CalendarDayTest, TextFormReadsOnlyExactValidDays)
{
    EXPECT_EQ((FCalendarDay{2026, 1, 5}.ToString()), FString(TEXT("2026-01-05")));
    const struct
    {
        const TCHAR* Text;
        bool bValid;
    } Cases[] = {
        {TEXT("2026-12-31"), true},  {TEXT("2024-02-29"), true},
        {TEXT("2023-02-29"), false}, {TEXT("2026-13-01"), false},
        {TEXT("2026-00-10"), false}, {TEXT("2026-12-32"), false},
        {TEXT("2026-12-3"), false},  {TEXT("2026-12-310"), false},
        {TEXT("2026/12/31"), false}, {TEXT("0000-01-01"), false},
        {TEXT(""), false},           {TEXT("2026-12-31 "), false},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(FString(Case.Text).ToUtf8().Get());
        // The valid day 0001-01-01 serves as a marker: a refused text must leave it as it was,
        // which the ToString comparison below then shows.
        FCalendarDay Day{1, 1, 1};
        EXPECT_EQ(FCalendarDay::Parse(Case.Text, Day), Case.bValid);
        EXPECT_EQ(Day.ToString(), Case.bValid ? FString(Case.Text) : FString(TEXT("0001-01-01")));
    }
    // A null text is refused like a malformed one, not read.
    FCalendarDay Untouched;
    EXPECT_FALSE(FCalendarDay::Parse(nullptr, Untouched));
}

TEST(LocalCalendarTest, DayStartsAtLocalTimeUnderTheZoneOffset)
{
    // UTC+01:00, days from 04:00 local: 03:00Z is the boundary.
    const FLocalCalendar Calendar(FTimeZone::FixedOffset(60), 4 * 60);
    const struct
    {
        const TCHAR* Utc;
        FCalendarDay Day;
    } Cases[] = {
        {TEXT("2026-12-31T18:00:00Z"), {2026, 12, 31}},
        {TEXT("2026-12-31T23:30:00Z"), {2026, 12, 31}}, // 00:30 local on the 1st counts to the evening before
        {TEXT("2027-01-01T02:59:59Z"), {2026, 12, 31}},
        {TEXT("2027-01-01T03:00:00Z"), {2027, 1, 1}},
        {TEXT("2026-12-31T02:59:59Z"), {2026, 12, 30}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(FString(Case.Utc).ToUtf8().Get());
        // The last row, 02:59:59Z on the 31st, is 03:59:59 local, one second short of the 04:00
        // start, so it still belongs to the 30th.
        EXPECT_EQ(Calendar.GetDay(ParseUtc(Case.Utc)), Case.Day);
    }
    // The reverse direction subtracts the offset: 04:00 local on January 1st less one hour is
    // 03:00Z.
    EXPECT_EQ(Calendar.GetDayStartUtc({2027, 1, 1}), ParseUtc(TEXT("2027-01-01T03:00:00Z")));

    // West of UTC the boundary moves later: UTC-05:00 at midnight local is 05:00Z.
    const FLocalCalendar West(FTimeZone::FixedOffset(-300), 0);
    // 04:59:59Z less five hours is 23:59:59 on December 31st; one second later it is local
    // midnight and the new day begins.
    EXPECT_EQ(West.GetDay(ParseUtc(TEXT("2027-01-01T04:59:59Z"))), (FCalendarDay{2026, 12, 31}));
    EXPECT_EQ(West.GetDay(ParseUtc(TEXT("2027-01-01T05:00:00Z"))), (FCalendarDay{2027, 1, 1}));
    // A day start out of range falls back to 04:00 rather than shifting days by more than a day.
    EXPECT_EQ(FLocalCalendar(FTimeZone::FixedOffset(0), 24 * 60).GetDayStartsAtMinutes(), 4 * 60);
}

TEST(LocalCalendarTest, LocalZoneFollowsTheMachinesRulesAcrossSummerTime)
{
    const char* Previous = std::getenv("TZ");
    // The value is copied because a later setenv may invalidate the pointer getenv returned. After
    // that, Previous only tells whether TZ was set at all.
    const std::string Saved = Previous ? Previous : "";
    setenv("TZ", "Europe/Berlin", 1);
    // The C library takes its zone rules from TZ when tzset runs, so changing the variable alone
    // may not be enough. Both belong to the whole process, which is why the end of the test puts
    // them back.
    tzset();
    const FLocalCalendar Calendar(FTimeZone::Local(), 4 * 60);
    // Winter: UTC+1, so 04:00 local is 03:00Z; summer: UTC+2, 02:00Z.
    EXPECT_EQ(Calendar.GetDayStartUtc({2027, 1, 15}), ParseUtc(TEXT("2027-01-15T03:00:00Z")));
    EXPECT_EQ(Calendar.GetDayStartUtc({2027, 7, 15}), ParseUtc(TEXT("2027-07-15T02:00:00Z")));
    // 01:59:59Z is 03:59:59 in summer time, still before the 04:00 start, so the answer is the
    // 14th.
    EXPECT_EQ(Calendar.GetDay(ParseUtc(TEXT("2027-07-15T01:59:59Z"))), (FCalendarDay{2027, 7, 14}));
    // The night clocks go forward (2027-03-28) still starts its day at 04:00 local, now summer time.
    EXPECT_EQ(Calendar.GetDayStartUtc({2027, 3, 28}), ParseUtc(TEXT("2027-03-28T02:00:00Z")));
    // An unset TZ and an empty one mean different things to the C library, so a variable that was
    // missing before is removed, not set to the empty Saved string.
    if (Previous)
    {
        setenv("TZ", Saved.c_str(), 1);
    }
    else
    {
        unsetenv("TZ");
    }
    tzset();
}

// The hour may have one digit or two, the minutes exactly two, and 24:00 is no time of day.
// Formatting pads the hour to two digits, so "4:00" would come back as "04:00".
TEST(LocalCalendarTest, TimeOfDayTextReadsHoursAndMinutesOnly)
{
    const struct
    {
        const TCHAR* Text;
        int32 Minutes; // -1: refused
    } Cases[] = {
        {TEXT("04:00"), 240}, {TEXT("4:00"), 240}, {TEXT("00:00"), 0}, {TEXT("23:59"), 1439},
        {TEXT("24:00"), -1},  {TEXT("12:60"), -1}, {TEXT("12:5"), -1}, {TEXT("12:345"), -1},
        {TEXT("123:00"), -1}, {TEXT(":30"), -1},   {TEXT("4h00"), -1}, {TEXT(""), -1},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(FString(Case.Text).ToUtf8().Get());
        // The start value equals the table's mark for a refused text, so one comparison covers
        // both cases: the minutes of an accepted text and an untouched output after a refusal.
        int32 Minutes = -1;
        EXPECT_EQ(FLocalCalendar::ParseTimeOfDay(Case.Text, Minutes), Case.Minutes >= 0);
        EXPECT_EQ(Minutes, Case.Minutes);
    }
    EXPECT_EQ(FLocalCalendar::TimeOfDayText(4 * 60), FString(TEXT("04:00")));
    EXPECT_EQ(FLocalCalendar::TimeOfDayText(23 * 60 + 5), FString(TEXT("23:05")));
}

TEST(UtcTimeTextTest, ParsesAndFormatsWholeSecondsOfTheExactShape)
{
    EXPECT_EQ(ParseUtc(TEXT("1970-01-01T00:00:00Z")), 0.0);
    // December 31st 2026 is day 20818: 20818 * 86400 + 18 * 3600 = 1798740000.
    EXPECT_EQ(ParseUtc(TEXT("2026-12-31T18:00:00Z")), 1798740000.0);
    // Formatting drops the fraction and does not round: .9 of a second still shows :00. Moments
    // before 1970 count backwards, so -1 is the last second of 1969.
    EXPECT_EQ(FUtcTimeText::Format(1798740000.9), FString(TEXT("2026-12-31T18:00:00Z")));
    EXPECT_EQ(FUtcTimeText::Format(-1.0), FString(TEXT("1969-12-31T23:59:59Z")));
    for (const TCHAR* Bad :
         {TEXT("2026-12-31T24:00:00Z"), TEXT("2026-12-31T18:00:00"), TEXT("2026-12-31 18:00:00Z"),
          TEXT("2026-02-30T18:00:00Z"), TEXT("2026-12-31T18:00:60Z"), TEXT("2026-12-31T18:00:00Z+"), TEXT("")})
    {
        SCOPED_TRACE(FString(Bad).ToUtf8().Get());
        // Any value that no refused text could produce would do as a marker; it must still be
        // there after the failed parse.
        double Seconds = 7.0;
        EXPECT_FALSE(FUtcTimeText::Parse(Bad, Seconds));
        EXPECT_EQ(Seconds, 7.0);
    }
}

double FixedWall()
{
    return 42.0;
}

TEST(WallClockTest, ReplaceableSourceAnswersThePreviousOneAndNullRestoresTheRealClock)
{
    const FWallClock::FUtcSecondsSource Before = FWallClock::SetUtcSecondsSource(&FixedWall);
    EXPECT_EQ(FWallClock::UtcSeconds(), 42.0);
    // Putting the earlier source back returns the one being replaced, which proves that FixedWall
    // really was installed.
    EXPECT_EQ(FWallClock::SetUtcSecondsSource(Before), &FixedWall);

    // Null selects the real clock. The source that was in place is kept and set again at the end,
    // so later tests in the same process find the clock as it was.
    FWallClock::FUtcSecondsSource Real = FWallClock::SetUtcSecondsSource(nullptr);
    const double Now = FWallClock::UtcSeconds();
    // Real time lies well after the calendar this code was written in.
    EXPECT_GT(Now, ParseUtc(TEXT("2020-01-01T00:00:00Z")));
    // The C library's time counts whole seconds, so the two readings can differ by a fraction even
    // when both are right; the tolerance also covers a slow run between them.
    EXPECT_NEAR(Now, static_cast<double>(time(nullptr)), 5.0);
    FWallClock::SetUtcSecondsSource(Real);
}
} // namespace
