// One-off days as the INI, the console and the stores write them: a rule's text read and written
// back, bad texts refused with the part named, and the entries kept by date.
#include "PlayTimeLedgerDates.h"

#include "ScheduleTestSupport.h"

#include <gtest/gtest.h>

TEST(PlayTimeLedgerDatesTest, RuleTextsReadAndWriteBack)
{
    const struct
    {
        // A comma separates the fields as well as the ranges within Hours. In "Hours
        // 07:00-12:00,14:00-20:00, Budget 90" the second range continues Hours, while a bare range
        // after Budget is refused.
        const TCHAR* Text;
        // Writing uses one fixed form whatever the input order or case: Budget before Hours, and
        // "No play" when the budget is 0 and the hours are none.
        const TCHAR* Written; // null: refused
        // A part of the message, not the whole of it. Budgets run from 0 to 1440, the minutes of a
        // day, so 1441 and -1 are both named as errors.
        const TCHAR* ErrorPart;
    } Cases[] = {
        {TEXT("Budget 120, Hours 07:00-23:00"), TEXT("Budget 120, Hours 07:00-23:00"), nullptr},
        {TEXT(" hours 20:00-01:00 ,budget 0 "), TEXT("Budget 0, Hours 20:00-01:00"), nullptr},
        {TEXT("Hours 07:00-12:00,14:00-20:00, Budget 90"), TEXT("Budget 90, Hours 07:00-12:00,14:00-20:00"), nullptr},
        {TEXT("Budget 1440"), TEXT("Budget 1440"), nullptr},
        {TEXT("Hours any"), TEXT("Hours any"), nullptr},
        {TEXT("No play"), TEXT("No play"), nullptr},
        {TEXT("NONE"), TEXT("No play"), nullptr},
        {TEXT("Budget 0, Hours none"), TEXT("No play"), nullptr},
        {TEXT("Budget 1441"), nullptr, TEXT("Budget 1441")},
        {TEXT("Budget -1"), nullptr, TEXT("Budget -1")},
        {TEXT("Budget 10, Budget 20"), nullptr, TEXT("Budget 20")},
        {TEXT("Budget 10, 12:00-13:00"), nullptr, TEXT("12:00-13:00")},
        {TEXT("Hours 25:00-26:00"), nullptr, TEXT("25:00")},
        {TEXT("Budget"), nullptr, TEXT("Budget")},
        {TEXT("Sleep in"), nullptr, TEXT("Sleep in")},
        {TEXT(""), nullptr, TEXT("empty")},
        {TEXT("Budget 10,"), nullptr, TEXT("empty")},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(FString(Case.Text).ToUtf8().Get());
        FPlayTimeLedgerDayRule Rule;
        FString Error;
        const bool bRead = FPlayTimeLedgerDates::ParseRule(FString(Case.Text), Rule, Error);
        EXPECT_EQ(bRead, Case.Written != nullptr) << Error.ToUtf8().Get();
        if (bRead)
        {
            EXPECT_EQ(FPlayTimeLedgerDates::RuleToString(Rule), FString(Case.Written));
        }
        else
        {
            EXPECT_TRUE(Error.Contains(Case.ErrorPart)) << Error.ToUtf8().Get();
        }
    }
}

TEST(PlayTimeLedgerDatesTest, EntriesStaySortedMergeFieldsAndRoundTripThroughText)
{
    FPlayTimeLedgerDates Dates;
    // The entries go in out of date order; the text below must list them by date.
    Dates.Set(FCalendarDay{2027, 1, 7}, FPlayTimeLedgerDayRule::NoPlay());
    Dates.Set(FCalendarDay{2026, 12, 31}, FPlayTimeLedgerDayRule{{}, WindowsOf(TEXT("07:00-00:30"))});
    Dates.Set(FCalendarDay{2027, 1, 6}, FPlayTimeLedgerDayRule{120, {}});
    // A second Set for the same date merges by field: the budget of 150 is added and the
    // 07:00-00:30 hours from the earlier call remain.
    Dates.Set(FCalendarDay{2026, 12, 31}, FPlayTimeLedgerDayRule{150, {}});
    // A rule with neither field set leaves no entry, so 2027-01-09 is absent from the text.
    Dates.Set(FCalendarDay{2027, 1, 9}, FPlayTimeLedgerDayRule());
    const FString Text = Dates.ToString();
    EXPECT_EQ(Text,
              FString(TEXT("2026-12-31=Budget 150, Hours 07:00-00:30; 2027-01-06=Budget 120; 2027-01-07=No play")));
    // The written text must carry everything the entries hold, or reading it back would not
    // compare equal.
    EXPECT_TRUE(FPlayTimeLedgerDates::Parse(Text) == Dates);
    // An entry edited into something unreadable is skipped, the others stay.
    EXPECT_EQ(FPlayTimeLedgerDates::Parse(
                  FString(TEXT("2027-02-30=Budget 5; x; 2027-01-06=Budget 7;; 2027-01-07=Budget 999999")))
                  .ToString(),
              FString(TEXT("2027-01-06=Budget 7")));
    // Clear tells whether there was an entry to remove; the 8th never had one.
    EXPECT_FALSE(Dates.Clear(FCalendarDay{2027, 1, 8}));
    EXPECT_TRUE(Dates.Clear(FCalendarDay{2027, 1, 6}));
    // The given date itself is kept. Of the two entries left, 2026-12-31 goes and 2027-01-07
    // stays, hence a count of 1.
    EXPECT_EQ(Dates.DropBefore(FCalendarDay{2027, 1, 7}), 1);
    EXPECT_EQ(Dates.ToString(), FString(TEXT("2027-01-07=No play")));
    EXPECT_EQ(Dates.Find(FCalendarDay{2026, 12, 31}), nullptr);
}
