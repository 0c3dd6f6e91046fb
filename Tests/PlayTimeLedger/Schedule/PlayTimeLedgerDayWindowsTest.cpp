/*
 * Checks how a text of daily hours becomes a list of minute ranges, and how those ranges are
 * written back. Accepted texts go through a full circle: parse, compare the text and the first
 * range, then parse the printed form and expect equal windows. Refused texts must leave the
 * windows unset and give the exact reason.
 */
#include "PlayTimeLedgerDayWindows.h"

#include "Platform/Core/Strings/StringPrinters.h"

#include <gtest/gtest.h>

TEST(PlayTimeLedgerDayWindowsTest, AcceptedTextsReadAsTheirRangesAndPrintBackToTheSameWindows)
{
    const struct
    {
        const TCHAR* Text;
        const TCHAR* Printed;
        // Ranges are counted after sorting and joining. 07:00-12:00 and 12:00-13:00 only touch,
        // yet become one range from 420 to 780.
        int32 NumRanges;
        int32 FirstStart;
        // Minutes from the midnight that starts the day, so a range past the next midnight ends
        // above 1440. 20:00-01:00 ends at 1440 + 60 = 1500, and 23:59-23:58 at 1440 + 1438 = 2878.
        int32 FirstEnd;
    } Cases[] = {
        {TEXT("07:00-21:00"), TEXT("07:00-21:00"), 1, 420, 1260},
        {TEXT("07:00-12:00,14:00-21:00"), TEXT("07:00-12:00,14:00-21:00"), 2, 420, 720},
        {TEXT("14:00-21:00,07:00-12:00"), TEXT("07:00-12:00,14:00-21:00"), 2, 420, 720},
        {TEXT("20:00-01:00"), TEXT("20:00-01:00"), 1, 1200, 1500},
        {TEXT("23:59-23:58"), TEXT("23:59-23:58"), 1, 1439, 2878},
        {TEXT("20:00-24:00"), TEXT("20:00-24:00"), 1, 1200, 1440},
        {TEXT(" 7:05-9:30 "), TEXT("07:05-09:30"), 1, 425, 570},
        {TEXT("07:00-12:00,11:00-13:00"), TEXT("07:00-13:00"), 1, 420, 780},
        {TEXT("07:00-12:00,12:00-13:00"), TEXT("07:00-13:00"), 1, 420, 780},
        {TEXT("00:00-12:00,12:00-24:00"), TEXT("any"), 1, 0, 1440},
        {TEXT("00:00-24:00"), TEXT("any"), 1, 0, 1440},
        {TEXT("Any"), TEXT("any"), 1, 0, 1440},
        {TEXT("NONE"), TEXT("none"), 0, 0, 0},
        // Merged, these would span a whole day from 06:00, which no single range can write.
        {TEXT("06:00-18:00,18:00-06:00"), TEXT("06:00-18:00,18:00-06:00"), 2, 360, 1080},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(FString(Case.Text).ToUtf8().Get());
        const FPlayTimeLedgerDayWindowsParse Parsed = FPlayTimeLedgerDayWindows::Parse(Case.Text);
        // ASSERT, because GetValue below needs a value to be present.
        ASSERT_TRUE(Parsed.Windows.IsSet()) << Parsed.Error.ToUtf8().Get();
        const FPlayTimeLedgerDayWindows& Windows = Parsed.Windows.GetValue();
        EXPECT_EQ(Windows.ToString(), FString(Case.Printed));
        ASSERT_EQ(Windows.NumRanges(), Case.NumRanges);
        // "none" is a valid result with no ranges, so there is no range 0 to look at.
        if (Case.NumRanges > 0)
        {
            EXPECT_EQ(Windows.GetRange(0).StartMinute, Case.FirstStart);
            EXPECT_EQ(Windows.GetRange(0).EndMinute, Case.FirstEnd);
        }
        const FPlayTimeLedgerDayWindowsParse Again = FPlayTimeLedgerDayWindows::Parse(Windows.ToString());
        ASSERT_TRUE(Again.Windows.IsSet());
        EXPECT_TRUE(Again.Windows.GetValue() == Windows);
    }
}

TEST(PlayTimeLedgerDayWindowsTest, RefusedTextsSayWhatIsWrong)
{
    const struct
    {
        const TCHAR* Text;
        // The whole message, with the offending piece quoted as it was cut out. "07:00 - 09:00" is
        // split at the dash, which leaves '07:00 ' with its blank: blanks are accepted around the
        // whole text but not there. 24:00 may end a range but not start one, and the ninth range
        // is one too many.
        const TCHAR* Reason;
    } Cases[] = {
        {TEXT("25:00-26:00"), TEXT("'25:00' is past 24:00")},
        {TEXT("24:01-06:00"), TEXT("'24:01' is past 24:00")},
        {TEXT("07:00-24:30"), TEXT("'24:30' is past 24:00")},
        {TEXT("24:00-07:00"), TEXT("'24:00-07:00' starts at 24:00")},
        {TEXT("07:60-08:00"), TEXT("'07:60' has more than 59 minutes")},
        {TEXT("07:00-07:00"), TEXT("'07:00-07:00' ends where it starts")},
        {TEXT("7-9"), TEXT("'7' is not a time of day HH:MM")},
        {TEXT("07:00"), TEXT("'07:00' is not a range")},
        {TEXT("07:00-"), TEXT("'' is not a time of day HH:MM")},
        {TEXT("07:00 - 09:00"), TEXT("'07:00 ' is not a time of day HH:MM")},
        {TEXT("007:00-09:00"), TEXT("'007:00' is not a time of day HH:MM")},
        {TEXT("07:00-12:00,"), TEXT("'' is not a range")},
        {TEXT("07:00-12:00;14:00-15:00"), TEXT("'12:00;14:00-15:00' is not a time of day HH:MM")},
        {TEXT(""), TEXT("no hours given")},
        {TEXT("always"), TEXT("'always' is not a range")},
        {TEXT("01:00-02:00,03:00-04:00,05:00-06:00,07:00-08:00,09:00-10:00,11:00-12:00,13:00-14:00,15:00-16:00,"
              "17:00-18:00"),
         TEXT("more than 8 ranges")},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(FString(Case.Text).ToUtf8().Get());
        const FPlayTimeLedgerDayWindowsParse Parsed = FPlayTimeLedgerDayWindows::Parse(Case.Text);
        EXPECT_FALSE(Parsed.Windows.IsSet());
        EXPECT_EQ(Parsed.Error, FString(Case.Reason));
    }
}
