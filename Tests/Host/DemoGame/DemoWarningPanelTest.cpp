/*
 * Checks the text box that shows a play-time warning: its complete layout for two warnings, then
 * the parts it is built from, which are the percentage of the reward rate and the wrapping of long
 * text. The last test puts these together and measures the lines of a warning too long for one
 * row.
 */
#include "DemoWarningPanel.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DemoWarningPanelTest, APanelShowsTheWholeWarningInABox)
{
    FDemoWarning Warning;
    // 10801 seconds, which the heading shows as 03:00:01. No reason is set, so the box has no
    // "Why:" line.
    Warning.GameSeconds = 3 * 3600 + 1;
    Warning.UserLabel = TEXT("Ann (local user 0)");
    Warning.PlayTimeMinutes = 180;
    Warning.Text1 = TEXT("First text.");
    Warning.Text2 = TEXT("");
    Warning.Text3 = TEXT("Third text.");
    Warning.RewardRate = 0.5f;
    EXPECT_EQ(JoinLines(FDemoWarningPanel::Format(Warning)),
              "+----------------------------------------------------------------+\n"
              "| PLAY TIME                                   game time 03:00:01 |\n"
              "| Ann (local user 0) has played for 180 minutes.                 |\n"
              "| First text.                                                    |\n"
              "| Third text.                                                    |\n"
              "| Rewards: 50%                                                   |\n"
              "+----------------------------------------------------------------+\n")
        << "an empty text takes no line";
}

TEST(DemoWarningPanelTest, TheLedgersNoticeShowsItsReasonAboveTheRewards)
{
    FDemoWarning Warning;
    // 3900 seconds, shown as 01:05:00. The reward rate is left at its default, which appears as
    // 100%.
    Warning.GameSeconds = 65 * 60;
    Warning.UserLabel = TEXT("Ann (local user 0)");
    Warning.PlayTimeMinutes = 65;
    Warning.Text1 = TEXT("Du hast heute 65 Minuten gespielt.");
    Warning.Reason = TEXT("BudgetLow (today, 10 min left, next 2027-01-01T04:00)");
    EXPECT_EQ(JoinLines(FDemoWarningPanel::Format(Warning)),
              "+----------------------------------------------------------------+\n"
              "| PLAY TIME                                   game time 01:05:00 |\n"
              "| Ann (local user 0) has played for 65 minutes.                  |\n"
              "| Du hast heute 65 Minuten gespielt.                             |\n"
              "| Why: BudgetLow (today, 10 min left, next 2027-01-01T04:00)     |\n"
              "| Rewards: 100%                                                  |\n"
              "+----------------------------------------------------------------+\n");
}

TEST(DemoWarningPanelTest, RatesShowAsPercentages)
{
    // 0.125 is exactly 12.5% and shows as 12%. Rates above one are not capped, and NaN gets a text
    // of its own because it has no percentage.
    const struct
    {
        float Rate;
        const char* Expected;
    } Cases[] = {{1.0f, "100%"}, {0.5f, "50%"}, {0.0f, "0%"}, {0.125f, "12%"}, {1.5f, "150%"}, {NAN, "n/a"}};
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(FDemoWarningPanel::FormatRewardRate(Case.Rate), Utf16(Case.Expected)) << Case.Rate;
    }
}

TEST(DemoWarningPanelTest, LongTextWrapsAtBlanks)
{
    // With width 9, "one two" fits, but adding "three" would take 13 columns and "three four" 10,
    // so both break. A word longer than the width starts on a new line and is cut into full
    // pieces. Width 0 still puts one character on each line, so wrapping always moves forward.
    const struct
    {
        const char* Text;
        int32 Width;
        const char* Expected;
    } Cases[] = {
        {"", 10, ""},
        {"   ", 10, ""},
        {"short", 10, "short\n"},
        {"exactly 10", 10, "exactly 10\n"},
        {"one two three four", 9, "one two\nthree\nfour\n"},
        {"  spaced   out  ", 20, "spaced   out\n"},
        {"abcdefghijkl", 5, "abcde\nfghij\nkl\n"},
        {"ab cdefghijkl", 5, "ab\ncdefg\nhijkl\n"},
        {"a b", 0, "a\nb\n"},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(JoinLines(FDemoWarningPanel::Wrap(Utf16(Case.Text), Case.Width)), Case.Expected) << Case.Text;
    }
}

TEST(DemoWarningPanelTest, EveryLineOfALongWarningFitsTheBox)
{
    FDemoWarning Warning;
    Warning.UserLabel = TEXT("Maximiliane-Theodora von Oberhausen-Unterstetten (local user 7)");
    Warning.Text1 = TEXT("A very long text that certainly does not fit on one line of the panel, so it has to be "
                         "wrapped over two or three lines at the blanks between its words.");
    // The emoji takes two UTF-16 units but one column, so padding by string length would make this
    // row one column short.
    Warning.Text2 = TEXT("Z\u00FCrich \U0001F600 counts one column per character.");
    for (const FString& Line : FDemoWarningPanel::Format(Warning))
    {
        int32 Columns = 0;
        for (int32 Index = 0; Index < Line.Len(); ++Index)
        {
            // Skips the second unit of a surrogate pair, so that a pair counts as one column.
            Columns += (Line[Index] >= 0xDC00 && Line[Index] <= 0xDFFF) ? 0 : 1;
        }
        // The four extra columns are the border and one blank on either side.
        EXPECT_EQ(Columns, FDemoWarningPanel::InnerWidth + 4) << Line.ToUtf8().Get();
    }
}
