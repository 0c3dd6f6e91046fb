// Named zones of the tz database, and local days across summer-time changes east and west of UTC, under
// a named zone and under the machine's zone set to the same name: the day starts where the clocks first
// show its start (at the change when they skip it), and GetDay agrees with the starts to the second.
#include "Time/TimeZone.h"
#include "Logging/OutputDeviceMemory.h"
#include "Platform/Core/Strings/StringPrinters.h"
#include "Support/ScopedTimeZone.h"
#include "Time/LocalCalendar.h"
#include "Time/UtcTimeText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
double ParseUtc(const TCHAR* Text)
{
    double Seconds = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(FUtcTimeText::Parse(Text, Seconds)) << FString(Text).ToUtf8().Get();
    return Seconds;
}

FTimeZone NamedZone(const char* Name)
{
    FTimeZone Zone = FTimeZone::FixedOffset(0);
    EXPECT_TRUE(FTimeZone::FromName(FString::FromUtf8(Name), Zone)) << Name;
    return Zone;
}

TEST(TimeZoneTest, FromNameKnowsTheDatabasesNamesOnlyAndLeavesOutUntouchedOtherwise)
{
    const struct
    {
        const TCHAR* Name;
        bool bKnown;
    } Cases[] = {
        {TEXT("Europe/Berlin"), true},
        {TEXT("Australia/Lord_Howe"), true},
        {TEXT("UTC"), true},
        {TEXT(""), false},
        {TEXT("Mars/Olympus_Mons"), false},
        {TEXT("europe/berlin"), false},
        {TEXT("Europe/Berlin "), false},
        {TEXT("Europe"), false},                    // a folder of the database, not a zone
        {TEXT("../zoneinfo/Europe/Berlin"), false}, // a name is never a path
        {TEXT("/usr/share/zoneinfo/Europe/Berlin"), false},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(FString(Case.Name).ToUtf8().Get());
        FScopedLogCapture Capture;
        FTimeZone Zone = FTimeZone::FixedOffset(90);
        EXPECT_EQ(FTimeZone::FromName(Case.Name, Zone), Case.bKnown);
        EXPECT_EQ(Zone.IsNamed(), Case.bKnown);
        EXPECT_EQ(Zone.GetName(), Case.bKnown ? FString(Case.Name) : FString());
        EXPECT_TRUE(Capture.Texts().IsEmpty()) << "the caller says what the name was for";
        if (!Case.bKnown)
        {
            EXPECT_EQ(Zone.GetUtcOffsetSeconds(0.0), 90 * 60);
        }
    }
    EXPECT_FALSE(FTimeZone::Local().IsNamed());
    EXPECT_FALSE(FTimeZone::FixedOffset(60).IsNamed());
    EXPECT_FALSE(NamedZone("Europe/Berlin").IsLocal());
}

TEST(TimeZoneTest, NamedZoneOffsetChangesAtTheExactSecondOfTheChange)
{
    const FTimeZone Berlin = NamedZone("Europe/Berlin");
    const FTimeZone LordHowe = NamedZone("Australia/Lord_Howe");
    const double Spring = ParseUtc(TEXT("2027-03-28T01:00:00Z"));
    const double LordHoweAutumn = ParseUtc(TEXT("2027-04-03T15:00:00Z"));
    const struct
    {
        const FTimeZone* Zone;
        double Utc;
        int32 OffsetSeconds;
    } Cases[] = {
        {&Berlin, ParseUtc(TEXT("2027-01-15T12:00:00Z")), 3600},
        {&Berlin, ParseUtc(TEXT("2027-07-15T12:00:00Z")), 7200},
        {&Berlin, Spring - 1, 3600},
        {&Berlin, Spring - 0.5, 3600},
        {&Berlin, Spring, 7200},
        {&Berlin, Spring + 1, 7200},
        {&LordHowe, LordHoweAutumn - 1, 11 * 3600},
        {&LordHowe, LordHoweAutumn, 10 * 3600 + 1800},
        // Times no clock shows answer UTC instead of undefined conversions.
        {&Berlin, std::numeric_limits<double>::quiet_NaN(), 0},
        {&Berlin, std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Utc);
        EXPECT_EQ(Case.Zone->GetUtcOffsetSeconds(Case.Utc), Case.OffsetSeconds);
    }
}

// The local day of a UTC moment, from the day starts alone: what GetDay must answer.
FCalendarDay DayByStarts(double Utc, const FCalendarDay& Day, double Start, double NextStart)
{
    return Utc < Start ? Day.Previous() : (Utc < NextStart ? Day : Day.Next());
}

TEST(LocalCalendarTest, DaysStartWhereClocksFirstShowTheStartAcrossSummerTimeChanges)
{
    const struct
    {
        const char* Zone;
        const TCHAR* StartsAt;
        FCalendarDay Day; // the local date of the change
        const TCHAR* Start;
        const TCHAR* NextStart;
    } Cases[] = {
        // Europe/Berlin: 02:00 CET skips to 03:00 CEST at 01:00Z; 03:00 CEST repeats 02:00-03:00 as CET.
        {"Europe/Berlin", TEXT("02:30"), {2027, 3, 28}, TEXT("2027-03-28T01:00:00Z"), TEXT("2027-03-29T00:30:00Z")},
        {"Europe/Berlin", TEXT("02:00"), {2027, 3, 28}, TEXT("2027-03-28T01:00:00Z"), TEXT("2027-03-29T00:00:00Z")},
        {"Europe/Berlin", TEXT("04:00"), {2027, 3, 28}, TEXT("2027-03-28T02:00:00Z"), TEXT("2027-03-29T02:00:00Z")},
        {"Europe/Berlin", TEXT("02:30"), {2027, 10, 31}, TEXT("2027-10-31T00:30:00Z"), TEXT("2027-11-01T01:30:00Z")},
        {"Europe/Berlin", TEXT("02:00"), {2027, 10, 31}, TEXT("2027-10-31T00:00:00Z"), TEXT("2027-11-01T01:00:00Z")},
        {"Europe/Berlin", TEXT("03:00"), {2027, 10, 31}, TEXT("2027-10-31T02:00:00Z"), TEXT("2027-11-01T02:00:00Z")},
        {"Europe/Berlin", TEXT("04:00"), {2027, 10, 31}, TEXT("2027-10-31T03:00:00Z"), TEXT("2027-11-01T03:00:00Z")},
        // America/New_York: 02:00 EST skips to 03:00 EDT at 07:00Z; 02:00 EDT falls back to 01:00 EST at 06:00Z.
        {"America/New_York", TEXT("02:30"), {2027, 3, 14}, TEXT("2027-03-14T07:00:00Z"), TEXT("2027-03-15T06:30:00Z")},
        {"America/New_York", TEXT("01:30"), {2027, 3, 14}, TEXT("2027-03-14T06:30:00Z"), TEXT("2027-03-15T05:30:00Z")},
        {"America/New_York", TEXT("04:00"), {2027, 3, 14}, TEXT("2027-03-14T08:00:00Z"), TEXT("2027-03-15T08:00:00Z")},
        {"America/New_York", TEXT("01:30"), {2027, 11, 7}, TEXT("2027-11-07T05:30:00Z"), TEXT("2027-11-08T06:30:00Z")},
        {"America/New_York", TEXT("02:30"), {2027, 11, 7}, TEXT("2027-11-07T07:30:00Z"), TEXT("2027-11-08T07:30:00Z")},
        {"America/New_York", TEXT("04:00"), {2027, 11, 7}, TEXT("2027-11-07T09:00:00Z"), TEXT("2027-11-08T09:00:00Z")},
        // Australia/Sydney: 03:00 AEDT repeats 02:00-03:00 as AEST from 16:00Z on April 3rd; 02:00 AEST
        // skips to 03:00 AEDT at 16:00Z on October 2nd.
        {"Australia/Sydney", TEXT("02:30"), {2027, 4, 4}, TEXT("2027-04-03T15:30:00Z"), TEXT("2027-04-04T16:30:00Z")},
        {"Australia/Sydney", TEXT("04:00"), {2027, 4, 4}, TEXT("2027-04-03T18:00:00Z"), TEXT("2027-04-04T18:00:00Z")},
        {"Australia/Sydney", TEXT("02:30"), {2027, 10, 3}, TEXT("2027-10-02T16:00:00Z"), TEXT("2027-10-03T15:30:00Z")},
        {"Australia/Sydney", TEXT("04:00"), {2027, 10, 3}, TEXT("2027-10-02T17:00:00Z"), TEXT("2027-10-03T17:00:00Z")},
        // Australia/Lord_Howe, half-hour changes: 02:00 (+11) repeats 01:30-02:00 as +10:30 from 15:00Z on
        // April 3rd; 02:00 (+10:30) skips to 02:30 (+11) at 15:30Z on October 2nd.
        {"Australia/Lord_Howe",
         TEXT("01:45"),
         {2027, 4, 4},
         TEXT("2027-04-03T14:45:00Z"),
         TEXT("2027-04-04T15:15:00Z")},
        {"Australia/Lord_Howe",
         TEXT("02:15"),
         {2027, 4, 4},
         TEXT("2027-04-03T15:45:00Z"),
         TEXT("2027-04-04T15:45:00Z")},
        {"Australia/Lord_Howe",
         TEXT("04:00"),
         {2027, 4, 4},
         TEXT("2027-04-03T17:30:00Z"),
         TEXT("2027-04-04T17:30:00Z")},
        {"Australia/Lord_Howe",
         TEXT("02:15"),
         {2027, 10, 3},
         TEXT("2027-10-02T15:30:00Z"),
         TEXT("2027-10-03T15:15:00Z")},
        {"Australia/Lord_Howe",
         TEXT("01:45"),
         {2027, 10, 3},
         TEXT("2027-10-02T15:15:00Z"),
         TEXT("2027-10-03T14:45:00Z")},
        {"Australia/Lord_Howe",
         TEXT("04:00"),
         {2027, 10, 3},
         TEXT("2027-10-02T17:00:00Z"),
         TEXT("2027-10-03T17:00:00Z")},
    };
    for (const auto& Case : Cases)
    {
        int32 StartsAt = -1;
        ASSERT_TRUE(FLocalCalendar::ParseTimeOfDay(Case.StartsAt, StartsAt));
        const double Start = ParseUtc(Case.Start);
        const double NextStart = ParseUtc(Case.NextStart);
        // The machine's zone set to the same name must answer as the named zone does.
        const FScopedTimeZone MachineZone(Case.Zone);
        const struct
        {
            const char* Kind;
            FTimeZone Zone;
        } Zones[] = {{"named", NamedZone(Case.Zone)}, {"local", FTimeZone::Local()}};
        for (const auto& Zone : Zones)
        {
            SCOPED_TRACE(std::string(Case.Zone) + " " + Zone.Kind + " from " + FString(Case.StartsAt).ToUtf8().Get() +
                         " on " + Case.Day.ToString().ToUtf8().Get());
            const FLocalCalendar Calendar(Zone.Zone, StartsAt);
            EXPECT_EQ(Calendar.GetDayStartUtc(Case.Day), Start);
            EXPECT_EQ(Calendar.GetDayStartUtc(Case.Day.Next()), NextStart);
            for (const double Boundary : {Start, NextStart})
            {
                for (const double Delta : {-1.0, -0.5, 0.0, 1.0})
                {
                    const double Utc = Boundary + Delta;
                    EXPECT_EQ(Calendar.GetDay(Utc), DayByStarts(Utc, Case.Day, Start, NextStart))
                        << FUtcTimeText::Format(Utc).ToUtf8().Get() << " " << Delta;
                }
            }
            // Through the change and the whole day, so also through a repeated hour: the day moves only
            // at the starts, and never back.
            for (double Utc = Start - 6 * 3600.0; Utc < NextStart + 2 * 3600.0; Utc += 60.0)
            {
                const FCalendarDay Expected = DayByStarts(Utc, Case.Day, Start, NextStart);
                const FCalendarDay Day = Calendar.GetDay(Utc);
                if (Day != Expected)
                {
                    ADD_FAILURE() << "at " << FUtcTimeText::Format(Utc).ToUtf8().Get() << " the day is "
                                  << Day.ToString().ToUtf8().Get() << ", not " << Expected.ToString().ToUtf8().Get();
                    break;
                }
            }
        }
    }
}

TEST(LocalCalendarTest, FixedOffsetDaysAreWholeDaysAndFarMomentsStayInRange)
{
    // A fixed offset has no changes: every day is 24 hours from the local start.
    const FLocalCalendar Calendar(FTimeZone::FixedOffset(-210), 2 * 60 + 30);
    const FCalendarDay Day{2027, 3, 14};
    EXPECT_EQ(Calendar.GetDayStartUtc(Day), ParseUtc(TEXT("2027-03-14T06:00:00Z")));
    EXPECT_EQ(Calendar.GetDayStartUtc(Day.Next()), ParseUtc(TEXT("2027-03-15T06:00:00Z")));
    EXPECT_EQ(Calendar.GetDay(ParseUtc(TEXT("2027-03-14T05:59:59Z"))), Day.Previous());
    EXPECT_EQ(Calendar.GetDay(ParseUtc(TEXT("2027-03-14T06:00:00Z"))), Day);
    // Moments no calendar reaches answer a usable day instead of overflowing, under every zone kind.
    for (const FTimeZone& Zone : {FTimeZone::FixedOffset(60), FTimeZone::Local(), NamedZone("Europe/Berlin")})
    {
        const FLocalCalendar Far(Zone);
        EXPECT_EQ(Far.GetDay(std::numeric_limits<double>::quiet_NaN()), FCalendarDay::FromDaysSinceEpoch(0));
        EXPECT_EQ(Far.GetDay(1e300).ToDaysSinceEpoch(), 1000000000);
        EXPECT_EQ(Far.GetDay(-1e300).ToDaysSinceEpoch(), -1000000000);
    }
}
} // namespace
